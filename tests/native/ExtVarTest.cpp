/*
 * Tests the holders that keep a host handle and know whether they own it. An owned variable is
 * deleted on release and before the holder takes another handle, while a borrowed one is just
 * forgotten. CExtMap and CExtStr start with a temporary of their own; CExtVar and CExtFormat start
 * empty. The holders reach the host through theAPI, so the fixture binds the table first and then
 * clears the records, which lets the tests count host calls exactly.
 */
#include "Fixture.h"

#include "hostapi/ExtVar.h"

class ExtVarTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
        hf = AddProject();
        host.ClearRecords();
    }
    HostHandle hf = 0_h;
};

TEST_F(ExtVarTest, BorrowedAndEmptyHoldersNeverCallTheHost) {
    {
        // The inner scope ends before the checks, so a call made by a destructor would be seen
        // too.
        CExtVar empty;
        CExtVar zero(0_h);
        CExtVar borrowed(hf);
        EXPECT_EQ(empty.GetHandle(), 0_h);
        EXPECT_EQ(zero.GetHandle(), 0_h);
        EXPECT_EQ(borrowed.GetHandle(), hf);
        EXPECT_FALSE(borrowed.Owns());
        // Releasing an empty holder counts as success.
        EXPECT_TRUE(empty.Release());
        CExtFormat format;
        EXPECT_EQ(format.GetHandle(), 0_h);
    }
    EXPECT_TRUE(host.Calls().empty());
    EXPECT_NE(host.FindMap("HF"), nullptr) << "a borrowed map is never deleted";
}

TEST_F(ExtVarTest, MapHolderDeletesItsOwnTemporaryBeforeBorrowing) {
    {
        CExtMap map;
        ASSERT_TRUE(map.Owns());
        const HostHandle temporary = map.GetHandle();
        // The temporary has to go before its handle is replaced, because the holder is what
        // remembers it.
        EXPECT_TRUE(map.Attach(hf));
        EXPECT_EQ(map.GetHandle(), hf);
        EXPECT_FALSE(map.Owns());
        EXPECT_EQ(timeline, (std::vector<std::string>{
                                "var.CreateTemp(60) = " + standin::Num(temporary),
                                "var.Delete(" + standin::Num(temporary) + ") = true",
                            }));
    }
    EXPECT_EQ(host.Calls().size(), 2u) << "destroying a borrowing holder calls nothing";
}

TEST_F(ExtVarTest, AttachZeroReleasesAndFails) {
    CExtStr str;
    const HostHandle temporary = str.GetHandle();
    ASSERT_NE(temporary, 0_h);
    // False means that nothing is held now, not that the call had no effect: the temporary has
    // been deleted.
    EXPECT_FALSE(str.Attach(0_h));
    EXPECT_EQ(str.GetHandle(), 0_h);
    EXPECT_EQ(host.FindVariable(temporary), nullptr);
    EXPECT_EQ(host.LiveTemporaries(), 0u);
}

TEST_F(ExtVarTest, ReleaseDeletesOnceAndForgetsEvenWhenTheHostRefuses) {
    CExtStr str;
    EXPECT_TRUE(str.Release());
    // Nothing is held any more, so this makes no host call and the list below has a single delete.
    EXPECT_TRUE(str.Release());
    EXPECT_EQ(host.CallNames(), (std::vector<std::string>{"var.CreateTemp", "var.Delete"}));

    host.Fail("var.Delete");
    CExtStr stubborn;
    // The handle is dropped although the delete failed, so false comes back once and the delete is
    // not tried again.
    EXPECT_FALSE(stubborn.Release());
    EXPECT_EQ(stubborn.GetHandle(), 0_h);
    EXPECT_TRUE(stubborn.Release()) << "nothing left to release";
}

TEST_F(ExtVarTest, CreateTakesTheNamedPathForAnyNonNullName) {
    CExtVar var;
    // The choice is made on the pointer, not on the length: a null name is what leads to
    // var.CreateTemp.
    EXPECT_TRUE(var.Create(HostType::String, ""));
    EXPECT_EQ(host.Calls().back().function, "var.Create");
    const HostHandle named = var.GetHandle();
    EXPECT_TRUE(var.Create(HostType::String, nullptr));
    EXPECT_EQ(host.CallNames(),
              (std::vector<std::string>{"var.Create", "var.Delete", "var.CreateTemp"}));
    EXPECT_EQ(host.FindVariable(named), nullptr) << "the owned variable went first";
    EXPECT_TRUE(var.Owns());
}

TEST_F(ExtVarTest, FailedCreationLeavesAnEmptyHolder) {
    // Creation fails in two ways here: first the host has the function and refuses, then the name
    // is missing and the wrapper reports it. Both leave a zero handle.
    host.Fail("var.CreateTemp");
    CExtMap map;
    EXPECT_EQ(map.GetHandle(), 0_h);
    host.Without("var.CreateTemp");
    ASSERT_TRUE(theAPI.InitAPI(host.Lookup(), host.PluginId()));
    host.ClearRecords();
    CExtStr str;
    EXPECT_EQ(str.GetHandle(), 0_h);
    EXPECT_EQ(host.Reports(),
              std::vector<std::string>{"CExtAPI::var_CreateTemp error - function not found"});
}

TEST_F(ExtVarTest, EmptyHoldersForwardNothing) {
    CExtMap map;
    // A fresh CExtMap or CExtStr owns a temporary, so it must be released to become empty.
    map.Release();
    CExtStr str;
    str.Release();
    CExtVar var;
    host.ClearRecords();
    const unsigned char one = 1;
    EXPECT_FALSE(var.SetValueEx(HostType::Bool, &one));
    EXPECT_FALSE(map.GetFlag(standin::kInitialisedFlag));
    EXPECT_FALSE(map.SaveFile("a.bmp", 1_h, 0, 1));
    EXPECT_EQ(str.GetText(), nullptr);
    // The holders stop at a zero handle themselves; the wrappers below them would pass the zero on
    // to the host.
    EXPECT_TRUE(host.Calls().empty());
}

TEST_F(ExtVarTest, ForwardingPutsTheHandleFirst) {
    CExtMap map;
    map.Attach(hf);
    CExtFormat format;
    ASSERT_TRUE(format.AttachByExt(hf, "bmp"));
    // Attaching and the format search made host calls of their own, which would shift the indices
    // below.
    host.ClearRecords();
    EXPECT_TRUE(map.GetFlag(standin::kInitialisedFlag));
    EXPECT_TRUE(map.SaveFile("C:\\t.bmp", format.GetHandle(), 0, 1));
    EXPECT_EQ(host.Calls()[0].args, standin::Num(hf) + ", 1");
    EXPECT_EQ(host.Calls()[1].args, standin::Num(hf) + ", \"C:\\\\t.bmp\", " +
                                        standin::Num(format.GetHandle()) + ", 0, 1");
    const HostHandle result = host.NewVariable(HostType::Bool, "result");
    // Borrows the result variable: the holder can write to it without becoming the one that
    // deletes it.
    CExtVar var(result);
    const unsigned char one = 1;
    EXPECT_TRUE(var.SetValueEx(HostType::Bool, &one));
    EXPECT_EQ(host.FindVariable(result)->value, std::vector<std::uint8_t>{1});
}

TEST_F(ExtVarTest, FormatWithoutAMatchForgetsTheOldOneWithoutDeletingIt) {
    CExtFormat format;
    ASSERT_TRUE(format.AttachByExt(hf, "bmp"));
    const HostHandle bmp = format.GetHandle();
    EXPECT_FALSE(format.AttachByExt(hf, "tga"));
    EXPECT_EQ(format.GetHandle(), 0_h);
    // A format found by look-up is borrowed, so forgetting it must not ask the host for a
    // deletion.
    EXPECT_EQ(host.DeleteRequests().count(bmp), 0u);
}
