// `kelvo export` and `kelvo import` as a user moves contacts to another
// phone and back: the demo handheld's backup through vCard and CSV, a
// restore of the imported file, and refusals that leave files alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;

// Runs the kelvo program on files in a temporary folder and judges it from outside: by exit code,
// by what it prints, and by the bytes and number of files it leaves. The fixture makes a demo
// handheld before a test body runs, and Kelvo() points commands at its socket; the one test that
// backs up from it and restores onto it must first call Serve(). The tests then chain commands
// through files, so an imported result is often the next export's input and an earlier step must
// succeed before a later one means anything. Exit code 1 stands for refused input, 2 for a wrong
// command line.
class KelvoContacts : public ::testing::Test {
protected:
    void SetUp() override {
        // Made here and not in a constructor, because a failed ASSERT in SetUp skips the test
        // body, and the bodies use handheld_ without a null check.
        handheld_ =
            std::make_unique<ServedHandheld>(base_, "hh", std::vector<std::string>{"--demo"});
        ASSERT_TRUE(handheld_->made());
    }
    // Lets go of the handheld while the folder it was given still exists.
    void TearDown() override { handheld_.reset(); }
    // Takes the arguments from the verb on and puts the program and its socket in front, changing
    // its own copy of the list. It gives the program no standard input; tests that need some call
    // RunProgram themselves.
    ProgramRun Kelvo(std::vector<std::string> args) {
        args.insert(args.begin(), {KELVO_PATH, "--socket", handheld_->socket().string()});
        return RunProgram(args);
    }
    // Names a file in the test's folder. The name must be relative: joining an absolute one with
    // operator/ would drop base_.
    std::string Path(const std::string& name) const { return (base_ / name).string(); }

    // Declared before base_, which is initialised from it, and before handheld_, so that it is
    // destroyed last of the three.
    const TempFolder folder_{"kelvo-contacts-e2e"};
    const std::filesystem::path base_ = folder_.path();
    std::unique_ptr<ServedHandheld> handheld_;
};

TEST_F(KelvoContacts, DemoBackupThroughVCardAndCsvAndBackOntoTheHandheld) {
    ASSERT_TRUE(handheld_->Serve());
    // phone.cvs is the reference for the rest of the test: the later imports are compared with its
    // bytes or its counts.
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", Path("phone.cvs")}).exitCode, 0);

    // Without a flag the export writes vCard 4.0, with --vcard3 it writes 3.0. Both must carry
    // enough to rebuild the backup exactly.
    for (const auto& [name, flags] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"cards.vcf", {}}, {"cards3.vcf", {"--vcard3"}}}) {
        std::vector<std::string> args{"export", Path("phone.cvs"), Path(name)};
        args.insert(args.end(), flags.begin(), flags.end());
        const ProgramRun exported = Kelvo(args);
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        EXPECT_EQ(exported.out, "122 contacts and 40 SIM entries written to " + Path(name) + ".\n");
        // The result's name is the card file's plus .cvs, so the first pass leaves cards.vcf.cvs,
        // which the restore at the end of the test reads.
        const ProgramRun imported = Kelvo({"import", Path(name), Path(name + ".cvs")});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        // Texts cut and properties left out are reported on standard error, so an empty one means
        // that the import took everything in the cards.
        EXPECT_EQ(imported.err, "");
        // Compared inside EXPECT_TRUE so that a mismatch prints just the name; EXPECT_EQ would
        // print the contents of both files.
        EXPECT_TRUE(ReadText(Path(name + ".cvs")) == ReadText(Path("phone.cvs"))) << name;
    }
    const std::string cards = ReadText(Path("cards.vcf"));
    EXPECT_THAT(cards, HasSubstr("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
    EXPECT_THAT(ReadText(Path("cards3.vcf")), HasSubstr("VERSION:3.0\r\n"));

    const ProgramRun csv = Kelvo({"export", Path("phone.cvs"), Path("phone.csv")});
    ASSERT_EQ(csv.exitCode, 0);
    // CSV loses pictures and sounds, so what comes back from it is checked by its counts and not
    // byte for byte.
    EXPECT_THAT(csv.err, HasSubstr("pictures and ring tone sounds were left out of the CSV file; "
                                   "vCard keeps them."));
    EXPECT_THAT(ReadText(Path("phone.csv")), HasSubstr("First Name,Middle Name,Last Name"));
    const ProgramRun fromCsv = Kelvo({"import", Path("phone.csv"), Path("csv.cvs")});
    ASSERT_EQ(fromCsv.exitCode, 0) << fromCsv.err;
    EXPECT_EQ(fromCsv.out, "122 contacts and 40 SIM entries written to " + Path("csv.cvs") + ".\n");

    // Standard input is read as what it holds, whatever its name.
    const ProgramRun piped = RunProgram(
        {KELVO_PATH, "--socket", handheld_->socket().string(), "import", "-", Path("piped.cvs")},
        ReadText(Path("cards3.vcf")));
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // The same bytes as from the named file, though standard input offers no suffix to tell the
    // format by.
    EXPECT_TRUE(ReadText(Path("piped.cvs")) == ReadText(Path("phone.cvs")));

    // Standard output, one section.
    const ProgramRun sim = Kelvo({"export", Path("phone.cvs"), "-", "--sim"});
    ASSERT_EQ(sim.exitCode, 0);
    std::size_t cardsOut = 0;
    // Starting the next search one past the last match keeps the loop from finding the same card
    // for ever.
    for (std::size_t at = sim.out.find("BEGIN:VCARD"); at != std::string::npos;
         at = sim.out.find("BEGIN:VCARD", at + 1))
        ++cardsOut;
    EXPECT_EQ(cardsOut, 40u);
    // The line break in the pattern matters: a bare "N:" would also match inside each "FN:" line.
    EXPECT_THAT(sim.out, ::testing::Not(HasSubstr("\r\nN:")));  // no device contact
    // With the cards on standard output, the count goes to standard error, so that the output
    // holds nothing but cards. An export to a file prints it on standard output.
    EXPECT_THAT(sim.err, HasSubstr("0 contacts and 40 SIM entries written"));

    // The contacts go onto a handheld from the imported file.
    const std::string contacts = handheld_->Contacts();
    // Cleared after its contacts were noted, so that the comparison below can pass only if the
    // restore put them back.
    ASSERT_EQ(handheld_->Handheld({"contacts", "clear"}).exitCode, 0);
    const ProgramRun restore = Kelvo({"restore", "--yes", Path("cards.vcf.cvs")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_EQ(handheld_->Contacts(), contacts);
}

TEST_F(KelvoContacts, BadInputIsRefusedWithItsLineAndNothingIsWritten) {
    // These bytes serve twice: as an existing target that a failed import must not touch, and
    // further down as a backup that cannot be read.
    WriteText(Path("old.cvs"), "old bytes");
    WriteText(Path("bad.vcf"),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\n"
              "FN:B\r\n");
    const ProgramRun bad = Kelvo({"import", Path("bad.vcf"), Path("old.cvs")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_THAT(bad.err, HasSubstr("line 5: BEGIN:VCARD without END:VCARD"));
    EXPECT_EQ(ReadText(Path("old.cvs")), "old bytes");
    // The same refusal with a target that does not exist yet: it must not appear.
    const ProgramRun fresh = Kelvo({"import", Path("bad.vcf"), Path("new.cvs")});
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(Path("new.cvs")));
    // The three are old.cvs, bad.vcf and one entry that comes with the handheld. The empty braces
    // are the end iterator. Counted before the test writes more files, which would change the
    // number.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base_), {}), 3)
        << "no temporary file is left beside the target";

    WriteText(Path("empty.vcf"), "");
    EXPECT_THAT(Kelvo({"import", Path("empty.vcf"), Path("new.cvs")}).err,
                HasSubstr("holds no contacts"));
    const ProgramRun damaged = Kelvo({"export", Path("old.cvs"), Path("out.vcf")});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, HasSubstr("Invalid file."));
    EXPECT_FALSE(std::filesystem::exists(Path("out.vcf")));
    // The cards are never written over the backup they come from.
    const std::string before = ReadText(Path("old.cvs"));
    // old.cvs is no valid backup either, yet the message is about the same file and not "Invalid
    // file.", so that check has to win over the reading of the contents.
    const ProgramRun itself = Kelvo({"export", Path("old.cvs"), Path("old.cvs")});
    EXPECT_EQ(itself.exitCode, 1);
    EXPECT_THAT(itself.err, HasSubstr("itself; nothing was written"));
    EXPECT_EQ(ReadText(Path("old.cvs")), before);
    const ProgramRun missing = Kelvo({"import", Path("none.vcf"), Path("new.cvs")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("No such file or directory"));
}

// IN and OUT that are one file, whatever names it (the same name, a link,
// standard input redirected from it), are refused with nothing written.
TEST_F(KelvoContacts, InAndOutTheSameFileAreRefusedAndNothingIsWritten) {
    // X-FOO has no place in a backup, but that is only reported: the import below still exits with
    // 0.
    const std::string cards = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nX-FOO:a\r\nEND:VCARD\r\n";
    WriteText(Path("cards.cvs"), cards);  // a vCard file named as a backup
    ASSERT_EQ(Kelvo({"import", Path("cards.cvs"), Path("real.cvs")}).exitCode, 0);
    const std::string real = ReadText(Path("real.cvs"));
    // The target comes first and the link second. The links are made before the folder's entries
    // are counted, so they belong to the expected number.
    std::filesystem::create_symlink(Path("cards.cvs"), Path("link.vcf"));
    std::filesystem::create_hard_link(Path("cards.cvs"), Path("hard.vcf"));
    std::filesystem::create_symlink(Path("real.cvs"), Path("link.cvs"));
    const std::vector<std::string> kelvo = {KELVO_PATH, "--socket", handheld_->socket().string()};
    // Runs a verb with standard input from the file that is also OUT. The words after the script
    // become $0, $1 and $2, so paths need no quoting of their own, and exec makes the exit code
    // kelvo's own. The "<" opens the file without truncating it, so its bytes are still there to
    // be compared.
    const auto redirected = [&](const std::string& verb, const std::string& file) {
        return std::vector<std::string>{
            "/bin/sh",
            "-c",
            "exec \"$0\" --socket \"$1\" " + verb + " - \"$2\" < \"$2\"",
            KELVO_PATH,
            handheld_->socket().string(),
            file};
    };
    // The hard link case writes to "cards", without a suffix. An import adds .cvs to such a name,
    // so the real target is cards.cvs, and the check must look at the name after that step. A hard
    // link also has a path of its own that leads to no other, so comparing resolved paths would
    // not find it; the identity of the file has to be compared.
    const struct {
        std::string name;
        std::vector<std::string> command;
        std::string file;  // the one file, as it must stay
        std::string bytes;
    } cases[] = {
        {"import onto itself",
         {"import", Path("cards.cvs"), Path("cards.cvs")},
         "cards.cvs",
         cards},
        {"import through a symbolic link",
         {"import", Path("link.vcf"), Path("cards.cvs")},
         "cards.cvs",
         cards},
        {"import through a hard link",
         {"import", Path("hard.vcf"), Path("cards")},
         "cards.cvs",
         cards},
        {"import of standard input from it", redirected("import", Path("cards.cvs")), "cards.cvs",
         cards},
        {"export onto itself", {"export", Path("real.cvs"), Path("real.cvs")}, "real.cvs", real},
        {"export through a symbolic link",
         {"export", Path("link.cvs"), Path("real.cvs")},
         "real.cvs",
         real},
    };
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(base_), {});
    };
    const auto before = entries();
    for (const auto& c : cases) {
        std::vector<std::string> command = c.command;
        // The shell commands already name the program and its socket; the others begin at the verb
        // and get both here.
        if (command[0] != "/bin/sh") command.insert(command.begin(), kelvo.begin(), kelvo.end());
        const ProgramRun run = RunProgram(command);
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr("itself; nothing was written")) << c.name;
        EXPECT_EQ(ReadText(Path(c.file)), c.bytes) << c.name;
        EXPECT_EQ(entries(), before) << c.name << ": nothing new beside the file";
    }
}

// Import and export read regular files (or standard input) and no more than
// bounds no address book reaches, judged while reading and a file's size and
// head first: devices, FIFOs, endless pipes and huge files are refused with
// nothing written, without being read to their end.
TEST_F(KelvoContacts, DevicesFifosEndlessAndHugeInputsAreRefusedWhileRead) {
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang. The cases
    // below pass only if it is refused without waiting for a writer.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // Growing a file with resize_file leaves a hole that reads as zeros. 5 << 30 is 5,368,709,120,
    // too much for a 32-bit int, hence the uintmax_t. Both files begin like a card, so huge.cvs,
    // whose head is no backup's, must be refused for its size first.
    for (const char* name : {"huge.vcf", "huge.cvs"}) {  // 5 GiB on no disk
        WriteText(Path(name), "BEGIN:VCARD\r\n");
        std::filesystem::resize_file(Path(name), std::uintmax_t{5} << 30);
    }
    // Each command is pasted into a shell line behind "timeout 60" and the program. The two cases
    // that need a pipe end that first run at once with /dev/null and then start a second one; it
    // carries its own timeout, since the first covers only the first command. The shell returns
    // the last command's status, so the exit code judged is the second run's.
    const struct {
        std::string name;
        // In the case of endless notes, yes repeats a line of "NOTE:" and 65,536 letters, 65,542
        // bytes with its line end. The bound of 256 MiB, 268,435,456 bytes, is thus passed within
        // the 4,096th line, long before the minute is over.
        std::string command;  // after "kelvo", in the test's folder
        std::string says;
    } cases[] = {
        {"a device", "import /dev/zero out.cvs", "/dev/zero cannot be read: not a regular file"},
        {"a device of endless bytes", "import /dev/urandom out.cvs", "not a regular file"},
        {"a FIFO without a writer", "import fifo out.cvs", "fifo cannot be read: not a regular"},
        {"export of a device", "export /dev/zero out.vcf", "/dev/zero: not a contacts backup"},
        {"export of a FIFO", "export fifo out.vcf", "fifo: not a contacts backup file"},
        {"a file larger than any address book", "import huge.vcf out.cvs",
         "the file is larger than 4 GiB, more than any address book"},
        {"a backup larger than any address book", "export huge.cvs out.vcf",
         "huge.cvs cannot be read: larger than 4 GiB"},
        {"zeros on standard input", "import - out.cvs < /dev/zero", "not UTF-8"},
        {"zeros on standard input for an export", "export - out.vcf < /dev/zero",
         "standard input: Invalid file."},
        {"a card of endless notes on standard input",
         "import - out.cvs < /dev/null; { printf 'BEGIN:VCARD\\r\\n'; yes \"NOTE:$(printf "
         "%65536s '' | tr ' ' n)\"; } | timeout 60 \"$0\" --socket \"$1\" import - out.cvs",
         "line 1: a contact larger than 256 MiB"},
        {"a header of no contacts before endless bytes",
         "import - out.cvs < /dev/null; { echo 'hello world'; cat /dev/zero; } | timeout 60 "
         "\"$0\" --socket \"$1\" import - out.cvs",
         "line 1: the header names no column of contacts"},
    };
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(base_), {});
    };
    // Taken after the FIFO and the huge files are made. No case removes its output, so a file left
    // by one would also fail the cases after it.
    const auto before = entries();
    for (const auto& c : cases) {
        // A run that would read for ever is stopped after a minute.
        const ProgramRun run = RunProgram(
            {"/bin/sh", "-c", "cd \"$2\" && timeout 60 \"$0\" --socket \"$1\" " + c.command,
             KELVO_PATH, handheld_->socket().string(), base_.string()});
        // timeout exits with 124 when it has to stop a command, so 1 also shows that the program
        // ended by itself.
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.name;
        EXPECT_EQ(entries(), before) << c.name << ": nothing written";
    }
}

// Thousands of contacts and SIM entries mixed stream through an import into
// their sections (the entries kept aside past what memory holds of them),
// and through an export and an import again to the same bytes.
TEST_F(KelvoContacts, ManyContactsAndSimEntriesStreamThroughAndBack) {
    std::string cards;
    for (int i = 0; i < 30000; ++i) {
        const std::string n = std::to_string(i);
        // Left without a line end, because both pieces that may follow begin with one.
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Contact " + n + "\r\nTEL;TYPE=cell:+1 555 " + n;
        // True for 0, 3, 6 up to 29,997, which makes 10,000 SIM entries and leaves 20,000
        // contacts. The property is what sends a card to the SIM section.
        if (i % 3 == 0) cards += "\r\nX-KELVO-SIM;X-ADDRESS-TYPE=1;X-NUMBERING-PLAN=1:1";
        cards += "\r\nEND:VCARD\r\n";
    }
    WriteText(Path("many.vcf"), cards);
    const ProgramRun first = Kelvo({"import", Path("many.vcf"), Path("many.cvs")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out,
              "20000 contacts and 10000 SIM entries written to " + Path("many.cvs") + ".\n");
    // Both rounds use the same names, so the second also replaces existing files. "back" has no
    // suffix: the flag chooses the format on the way out, and the import has to tell it from the
    // contents.
    for (const std::string& format : {std::string("--vcard3"), std::string("--csv")}) {
        const ProgramRun out = Kelvo({"export", Path("many.cvs"), Path("back"), format});
        ASSERT_EQ(out.exitCode, 0) << out.err;
        const ProgramRun in = Kelvo({"import", Path("back"), Path("back.cvs")});
        ASSERT_EQ(in.exitCode, 0) << in.err;
        EXPECT_TRUE(ReadText(Path("back.cvs")) == ReadText(Path("many.cvs"))) << format;
    }
    // With --sim the 20,000 cards that lack the SIM property go to the SIM section as well.
    const ProgramRun allOnSim = Kelvo({"import", "--sim", Path("many.vcf"), Path("sim.cvs")});
    ASSERT_EQ(allOnSim.exitCode, 0) << allOnSim.err;
    EXPECT_EQ(allOnSim.out,
              "0 contacts and 30000 SIM entries written to " + Path("sim.cvs") + ".\n");
    const ProgramRun simOut = Kelvo({"export", Path("sim.cvs"), "-", "--sim"});
    ASSERT_EQ(simOut.exitCode, 0);
    // 29,999 leaves 2 when divided by 3, so this last card was a plain contact in the source and
    // is here only because of --sim.
    EXPECT_THAT(simOut.out, HasSubstr("FN:Contact 29999\r\nTEL;TYPE=cell:+1 555 29999\r\n"));
}

TEST_F(KelvoContacts, ImportSaysWhatItCutAndLeftOut) {
    // The lines end in a bare LF, which the import must take as well as CRLF.
    WriteText(Path("other.vcf"), "BEGIN:VCARD\nVERSION:3.0\nFN:A\nX-FOO:1\nX-FOO:2\nNOTE:" +
                                     std::string(6000, 'n') + "\nEND:VCARD\n");
    const ProgramRun run = Kelvo({"import", Path("other.vcf"), Path("other")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The name given has no suffix; the message shows the one that was really written, with .cvs
    // added.
    EXPECT_EQ(run.out, "1 contacts and 0 SIM entries written to " + Path("other") + ".cvs.\n");
    EXPECT_THAT(run.err, HasSubstr("1 text was longer than a backup file holds and was cut."));
    // Counted by name: two X-FOO lines make one item with a 2 and not two items.
    EXPECT_THAT(run.err, HasSubstr("2 properties had no place and were left out: X-FOO (2)"));
}

TEST_F(KelvoContacts, ImportNamesTheContactsWhoseTextsItCut) {
    WriteText(Path("long.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lovelace;Ada;;;\r\nNOTE:" +
                                    std::string(7840, 'n') + "\r\nEND:VCARD\r\n");
    const ProgramRun run = Kelvo({"import", Path("long.vcf"), Path("long.cvs")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The card has no FN, so the name listed is built from N, family name first. The line end in
    // the pattern shows that the list stops after this contact.
    EXPECT_THAT(run.err, HasSubstr("kelvo import: 1 text was longer than a backup file holds and "
                                   "was cut. Texts cut, by contact: Lovelace, Ada (1)\n"));
}

// Past the forty contacts the list names, the others' texts are counted
// together, however many contacts had texts cut.
TEST_F(KelvoContacts, ImportNamesFortyContactsWhoseTextsItCutAndCountsTheRest) {
    std::string cards;
    // Each of the 45 notes is cut, and so are the titles of the 22 odd numbers from 1 to 43; a
    // title of 10 letters fits. That makes 45 + 22 = 67 texts, with 1 for even contacts and 2 for
    // odd ones.
    for (int i = 0; i < 45; ++i)
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:P" + std::to_string(i) +
                 ";;;;\r\nNOTE:" + std::string(5001, 'n') +
                 "\r\nTITLE:" + std::string(i % 2 ? 5001 : 10, 't') + "\r\nEND:VCARD\r\n";
    WriteText(Path("cuts.vcf"), cards);
    const ProgramRun run = Kelvo({"import", Path("cuts.vcf"), Path("cuts.cvs")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("kelvo import: 67 texts were longer than a backup file holds "
                                   "and were cut. Texts cut, by contact: P0 (1), P1 (2), "));
    // P40 to P44: two with two texts each, three with one.
    EXPECT_THAT(run.err, HasSubstr(", P38 (1), P39 (2), ... (7)\n"));
}

TEST_F(KelvoContacts, TextInAnotherCharacterSetIsReadAndSaidSo) {
    // Outlook's CSV in the code page of a Western European Windows.
    WriteText(Path("outlook.csv"),
              "\"First Name\",\"Last Name\"\r\n\"J\xFCrgen\",\"M\xFCller\"\r\n");
    // The byte FC cannot occur in UTF-8, so the import has to fall back on a guess, and it must
    // say so.
    const ProgramRun guessed = Kelvo({"import", Path("outlook.csv"), Path("guessed.cvs")});
    ASSERT_EQ(guessed.exitCode, 0) << guessed.err;
    EXPECT_THAT(guessed.err, HasSubstr("kelvo import: " + Path("outlook.csv") +
                                       " is not UTF-8 and was read as Windows-1252.\n"));
    const ProgramRun named =
        Kelvo({"import", Path("outlook.csv"), Path("named.cvs"), "--charset", "ISO-8859-1"});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    // A character set that the user names is no guess, so there is nothing to report. FC is the
    // same letter in both sets, which is why the two results can be compared byte for byte.
    EXPECT_EQ(named.err, "");
    EXPECT_TRUE(ReadText(Path("named.cvs")) == ReadText(Path("guessed.cvs")));
    const ProgramRun unknown =
        Kelvo({"import", Path("outlook.csv"), Path("x.cvs"), "--charset", "X-NO-SUCH"});
    // An unknown character set counts as refused input, with 1, and not as a usage fault, with 2.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_THAT(unknown.err, HasSubstr("the character set X-NO-SUCH is not known"));
    // 0x81 is no character of Windows-1252.
    WriteText(Path("neither.csv"), "First Name\r\nA\x81\r\n");
    const ProgramRun neither = Kelvo({"import", Path("neither.csv"), Path("x.cvs")});
    EXPECT_EQ(neither.exitCode, 1);
    EXPECT_THAT(neither.err, HasSubstr("line 2: the text is neither UTF-8 nor Windows-1252"));
    EXPECT_FALSE(std::filesystem::exists(Path("x.cvs")));
}

// What an import says of the odd spots of other programs' files: in few
// words, with the right line, and nothing taken silently.
TEST_F(KelvoContacts, ImportReportsOddValuesInFewWordsAndAtTheirLine) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\n";
    const struct {
        std::string name;
        std::string file;
        std::string text;
        int exitCode;
        std::string says;
    } cases[] = {
        {"a property name of ten million characters", "long.vcf",
         card + "X-" + std::string(10'000'000, 'N') + ":v\r\nEND:VCARD\r\n", 0,
         "1 properties had no place and were left out: X-NNNNNNNN"},
        {"a CSV header naming First Name three times", "names.csv",
         "First Name,Last Name,First Name,First Name\r\nAda,Lovelace,Augusta,Byron\r\n", 0,
         "2 properties had no place and were left out: First Name (2)"},
        {"SIM parameters that are no number a SIM entry holds", "sim.vcf",
         card + "TEL:+1\r\nX-KELVO-SIM;X-ADDRESS-TYPE=99999999999;X-NUMBERING-PLAN=-1:1\r\n"
                "END:VCARD\r\n",
         0, "X-KELVO-SIM;X-ADDRESS-TYPE (1), X-KELVO-SIM;X-NUMBERING-PLAN (1)"},
        {"an exact text of UTF-16 code units with a zero", "zero.vcf",
         card + "X-KELVO-BODY;X-KELVO-UTF16=1:YQAAAGIA\r\nEND:VCARD\r\n", 0,
         "left out: X-KELVO-BODY (1)"},
        {"a quoted-printable soft break before the card's end", "soft.vcf",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ada\r\nNOTE;ENCODING=QUOTED-PRINTABLE:one=\r\n"
         "END:VCARD\r\n",
         1, "line 4: a quoted-printable soft line break runs into END:VCARD"},
    };
    // The results stay in the folder under the input's name plus .cvs, and the exports after the
    // loop read three of them.
    for (const auto& c : cases) {
        WriteText(Path(c.file), c.text);
        const ProgramRun run = Kelvo({"import", Path(c.file), Path(c.file + ".cvs")});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says)) << c.name;
        // Holds for the name of ten million characters too, so names must be shortened before they
        // are printed.
        EXPECT_LT(run.err.size(), 1000u) << c.name;
    }
    // The first of the columns of one name is the one kept.
    const ProgramRun names = Kelvo({"export", Path("names.csv.cvs"), "-"});
    // Augusta and Byron came from the second and third First Name columns and must not replace
    // Ada.
    EXPECT_THAT(names.out, HasSubstr("\r\nN:Lovelace;Ada;;;\r\n"));
    // The SIM entry kept its defaults, the text its standard place.
    EXPECT_THAT(Kelvo({"export", Path("sim.vcf.cvs"), "-"}).out,
                HasSubstr("X-KELVO-SIM;X-ADDRESS-TYPE=2;X-NUMBERING-PLAN=4:1\r\n"));
    // The text that was refused must not come back as a note, not even in part.
    EXPECT_THAT(Kelvo({"export", Path("zero.vcf.cvs"), "-"}).out,
                ::testing::Not(HasSubstr("NOTE")));
}

TEST_F(KelvoContacts, UsageFaultsExitTwo) {
    // None of these files exist, and an import of a file that is not there exits with 1. A 2
    // therefore shows that the command line is judged before a file is opened. The faults are too
    // few names, two formats at once, and --csv given to an import.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"export"},
                                                 {"export", "a.cvs"},
                                                 {"export", "a.cvs", "b.vcf", "--vcard3", "--csv"},
                                                 {"import", "a.vcf"},
                                                 {"import", "a.vcf", "b.cvs", "--csv"}}) {
        const ProgramRun run = Kelvo(args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args) << run.err;
    }
}

}  // namespace
}  // namespace kelvo::e2e
