#!/usr/bin/perl
# Holds the README and every document in docs/ to what they cite: each test
# name (as CTest lists it in the given build trees; a `*` stands for any run
# of characters), each file or folder of the source, each ./run verb, each
# ctest -R pattern and -L label, each link; and each block marked
# <!-- FILE: SECTION --> to that section of FILE, word for word.
#   usage: citations.pl SOURCE_DIR BUILD_DIR...
use strict;
use warnings;

my ($source, @trees) = @ARGV;
die "usage: $0 SOURCE_DIR BUILD_DIR...\n" unless defined $source && @trees;

# The first part of a lower-case test name: a span starting so is a test.
my @families = qw(docs e2e footprint fuzz hardening pe release run win32 wine);
# Extensions of the source's files, and of what the builds make.
my %source_ext = map { $_ => 1 } qw(awk c cfg cmake cpp def h in json md png sh table txt);
my %product_ext = map { $_ => 1 } qw(bmp dll exe pdb zip);
# What a build or the release makes under a name without a folder.
my %products = map { $_ => 1 } qw(INSTALL.txt SHA256SUMS);

my @failures;
sub fail { push @failures, join('', @_) }

sub lines_of {
    my ($command) = @_;
    my @out = `$command`;
    chomp @out;
    return @out;
}
sub quoted { my ($s) = @_; $s =~ s/'/'\\''/g; return "'$s'" }

my (@tests, %labelled);
for my $tree (@trees) {
    my @names = map { /^\s*Test\s+#\d+: (\S+)/ ? $1 : () } lines_of('ctest --test-dir ' . quoted($tree) . ' -N');
    # gtest discovery lists a placeholder until the tests are built.
    if (!@names || grep { /_NOT_BUILT$/ } @names) {
        fail("$tree: no tests listed; configure and build it first");
    }
    push @tests, @names;
}
for my $family (@families) {
    fail("no test starts with '$family.': the list of families is out of date")
        unless grep { index($_, "$family.") == 0 } @tests;
}

my @verbs = map { /^  ([a-z]+)\b/ ? $1 : () } lines_of(quoted("$source/run") . ' help');
fail("./run help lists no verb") unless @verbs;

# Every file and folder of the source, from its top: find's patterns stay
# free of the folder's own name, which may hold "[" or "*".
my @files = map { s{^\./}{}r }
    lines_of('cd ' . quoted($source) . ' && find . -mindepth 1 \( -path ./build -o -path ./.git -o -path ./out'
        . ' -o -path ./dist \) -prune -o -print');
fail("no file found under $source") unless @files;

sub glob_regex {
    my ($glob) = @_;
    return join('.*', map { quotemeta } split(/\*/, $glob, -1));
}

# A span starting with a family is a test unless a file has that name;
# otherwise only a GoogleTest suite and case are.
sub is_test_name {
    my ($s) = @_;
    return 0 unless $s =~ /^[A-Za-z0-9_]+(\.[A-Za-z0-9_*-]+)+$/;
    my ($first) = ($s =~ /^([^.]+)\./);
    return !grep { m{(^|/)\Q$s\E$} } @files if grep { $_ eq $first } @families;
    return $s =~ /^[A-Z]\w*\.(\*|[A-Z]\w*)$/;
}

sub check_test {
    my ($where, $name) = @_;
    my $re = glob_regex($name);
    fail("$where: no test '$name'") unless grep { /^$re$/ } @tests;
}

sub check_verb {
    my ($where, $verb) = @_;
    fail("$where: no ./run verb '$verb'") unless grep { $_ eq $verb } @verbs;
}

sub is_path {
    my ($s) = @_;
    return 0 if $s =~ m{\s|\\|^/|^<|^[a-z]+://|^(build|out|dist)/|^[A-Z]+\.};
    return 0 if $products{$s};
    my ($ext) = ($s =~ /\.([A-Za-z]+)$/);
    return 0 if defined $ext && $product_ext{$ext};
    return 1 if $s =~ m{/};
    return 1 if $s =~ /^\.[\w-]*-/;    # a dot file, not an extension or a section
    return defined $ext && $source_ext{$ext} && $s !~ /^\./;
}

# A path from the top of the source, or the end of one (a file named beside
# its folder's name).
sub check_path {
    my ($where, $path) = @_;
    (my $bare = $path) =~ s{/$}{};
    return if -e "$source/$bare";
    return if $bare !~ m{^\.} && grep { m{/\Q$bare\E$} } @files;
    fail("$where: no file '$path'");
}

# A command: the verb of ./run, ctest's -R pattern and -L label, a script's path.
sub check_command {
    my ($where, $command) = @_;
    my @words = split ' ', $command;
    if ($words[0] eq './run') {
        check_verb($where, $words[1]) if @words > 1;
    } elsif ($words[0] eq 'ctest') {
        if ($command =~ /-R '([^']*)'/) {
            my $re = $1;
            fail("$where: no test matches '$re'") unless grep { /$re/ } @tests;
        }
        if ($command =~ /-L (\S+)/) {
            my $label = $1;
            my @any = map { /^\s*Test\s+#\d+:/ ? 1 : () }
                map { lines_of('ctest --test-dir ' . quoted($_) . ' -N -L ' . quoted("^$label\$")) } @trees;
            fail("$where: no test has the label '$label'") unless @any;
        }
    } elsif (is_path($words[0])) {
        check_path($where, $words[0]);
    }
}

# The lines of SECTION in a text whose headings are underlined with dashes.
sub section_of {
    my ($file, $section) = @_;
    open(my $in, '<', "$source/$file") or return;
    my @lines = <$in>;
    chomp @lines;
    my ($start) = grep { $lines[$_] eq $section && ($lines[$_ + 1] // '') =~ /^-+$/ } 0 .. $#lines - 1;
    return unless defined $start;
    my @body;
    for (my $i = $start + 2; $i <= $#lines; $i++) {
        last if $i < $#lines && $lines[$i + 1] =~ /^-+$/ && $lines[$i] ne '';
        push @body, $lines[$i];
    }
    pop @body while @body && $body[-1] eq '';
    return @body;
}

opendir(my $docs, "$source/docs") or die "docs/: $!\n";
my @documents = ('README.md', map { "docs/$_" } sort grep { /\.md$/ } readdir $docs);
closedir $docs;

# The spans and links of one paragraph, its lines joined.
sub check_paragraph {
    my ($where, $dir, $text) = @_;
    while ($text =~ /\]\(([^)\s]+)\)/g) {
        my $target = $1;
        $target =~ s/#.*//;
        next if $target eq '' || $target =~ m{^[a-z]+://};
        check_path($where, $dir . $target);
    }
    # `.clang` right after a test, as in `pe.gcc` and `.clang`, is that test
    # with its last part changed.
    my ($previous_test, $previous_end);
    while ($text =~ /(`+)\s?(.+?)\s?\1(?!`)/g) {
        my ($span, $begin, $end) = ($2, $-[0], $+[0]);
        my $between = defined $previous_end ? substr($text, $previous_end, $begin - $previous_end) : '';
        if ($span =~ /^\.[a-z_]+$/ && defined $previous_test && $between =~ /^,? *(and |or )?$/) {
            (my $name = $previous_test) =~ s/\.[^.]+$/$span/;
            check_test($where, $name);
            $previous_end = $end;
            next;
        }
        undef $previous_test;
        if (is_test_name($span)) {
            check_test($where, $span);
            ($previous_test, $previous_end) = ($span, $end);
        } elsif ($span =~ /\s/) {
            check_command($where, $span);
        } elsif (is_path($span)) {
            check_path($where, $span);
        }
    }
}

for my $doc (@documents) {
    open(my $in, '<', "$source/$doc") or die "$doc: $!\n";
    my @lines = <$in>;
    chomp @lines;
    (my $dir = $doc) =~ s{[^/]*$}{};
    my ($fence, $quote, @quoted, $paragraph, $start);
    my $flush = sub {
        check_paragraph("$doc:$start", $dir, $paragraph) if defined $paragraph;
        undef $paragraph;
    };
    for my $n (0 .. $#lines) {
        my $line = $lines[$n];
        my $where = "$doc:" . ($n + 1);
        if ($line =~ /^```/) {
            $flush->();
            if (defined $fence) {
                if (defined $quote) {
                    my ($file, $section) = @$quote;
                    my @want = section_of($file, $section);
                    fail("$where: no section '$section' in $file") unless @want;
                    fail("$where: the text differs from '$section' in $file")
                        if @want && join("\n", @want) ne join("\n", @quoted);
                    undef $quote;
                }
                undef $fence;
            } else {
                $fence = 1;
                @quoted = ();
            }
            next;
        }
        if (defined $fence) {
            push @quoted, $line;
            (my $command = $line) =~ s/\s+#.*//;
            check_command($where, $command) if $command =~ /\S/;
            next;
        }
        if ($line =~ /^<!-- (\S+): (.+?) -->$/) {
            $flush->();
            $quote = [$1, $2];
            check_path($where, $1);
            next;
        }
        # A paragraph, a list item, a table row or a heading: each alone.
        $flush->() if $line eq '' || $line =~ /^(#|\||- )/;
        next if $line eq '';
        if (defined $paragraph) {
            $paragraph .= " $line";
        } else {
            ($paragraph, $start) = ($line, $n + 1);
        }
    }
    $flush->();
    fail("$doc: a code block is not closed") if defined $fence;
}

print "$_\n" for @failures;
printf "%d documents, %d tests, %d verbs: %s\n", scalar @documents, scalar @tests, scalar @verbs,
    @failures ? scalar(@failures) . ' stale citations' : 'every citation holds';
exit(@failures ? 1 : 0);
