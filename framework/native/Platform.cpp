/*
 * Stands in for the system by recording each box or dialog request in one shared state before the
 * test's hook runs. The dialog's answer is read after the hook, so a hook can still script the
 * dialog it is seeing.
 */
#include "framework/Platform.h"

#include "framework/native/Scripted.h"

namespace fw::scripted {

State& Get() {
    static State state;
    return state;
}

void Reset() {
    Get() = State();
}

} // namespace fw::scripted

namespace fw::platform {

void ModuleLoaded() {}

int ShowMessageBox(const char* caption, const char* text, UINT flags) {
    auto& state = scripted::Get();
    state.boxes.push_back({caption, text, flags});
    if (state.onBox)
        state.onBox(state.boxes.back());
    return IDOK;
}

int ShowFileDialog(const FileDialogRequest& request, std::string& path) {
    auto& state = scripted::Get();
    state.dialogs.push_back(request);
    if (state.onDialog)
        state.onDialog(request);
    if (!state.nextAnswer.chosen)
        return IDCANCEL;
    path = state.nextAnswer.path;
    return IDOK;
}

} // namespace fw::platform
