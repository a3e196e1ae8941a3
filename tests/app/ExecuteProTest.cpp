// TExecutePro: splitting command lines, running real programs (copies of
// this test program) with and without waiting, the messages handled while
// waiting, priorities and folders, and the failure shown to the user.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/AppTestSupport.h"
#include "app/ExecutePro.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "support/HelperProcess.h"

namespace calidor {
namespace {

using test::Box;
using test::HelperCommand;

// The cases pin the split down by example. An unquoted program may hold blanks, as in the first
// case. A quoted program loses its quotes, and an unclosed quote runs to the end of the line. The
// folder keeps its trailing separator, and a program with no separator, or an empty line, gives an
// empty folder.
TEST(CommandLines, SplitIntoProgramParametersAndFolder) {
    struct Case {
        const char *line, *program, *parameters, *folder;
    } cases[] = {
        {"C:\\Program Files\\Fire\\fire.exe /s", "C:\\Program Files\\Fire\\fire.exe", "/s", "C:\\Program Files\\Fire\\"},
        {"C:\\Fire\\Fire.Saver.scr /p 1234", "C:\\Fire\\Fire.Saver.scr", "/p 1234", "C:\\Fire\\"},
        {"C:\\Fire\\fire", "C:\\Fire\\fire", "", "C:\\Fire\\"},
        {"/usr/bin/calidor /s -x", "/usr/bin/calidor", "/s -x", "/usr/bin/"},
        {"\"/opt/My Fire/calidor\" /p 1234", "/opt/My Fire/calidor", "/p 1234", "/opt/My Fire/"},
        {"\"/opt/unclosed", "/opt/unclosed", "", "/opt/"},
        {"calidor", "calidor", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        TCommandLineParts parts = SplitCommandLine(c.line);
        EXPECT_EQ(parts.Program, c.program) << c.line;
        EXPECT_EQ(parts.Parameters, c.parameters) << c.line;
        EXPECT_EQ(parts.Folder, c.folder) << c.line;
    }
}

// Blanks separate arguments, and runs of them collapse. Quotes group text and are removed even
// inside a word, so a"b c"d gives ab cd. A backslash before a quote keeps the quote. An empty
// quoted pair gives one empty argument, while an empty string gives none. Shell characters such as
// $(, *, ~, backticks and ;|& stay plain text.
TEST(CommandLines, ParametersSplitAtBlanksAndQuotesOnly) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* parameters;
        Args arguments;
    } cases[] = {
        {"/p 1234", {"/p", "1234"}},
        {"  a   b ", {"a", "b"}},
        {"\"two words\" x", {"two words", "x"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"$(rm -rf /) * ~ `x` ;|&", {"$(rm", "-rf", "/)", "*", "~", "`x`", ";|&"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitParameters(c.parameters), c.arguments) << c.parameters;
}

// DefaultDirectory comes from the first command line's folder and is then kept. A later
// SetCommandLine changes only the program and parameter parts.
TEST(CommandLines, TheDefaultDirectoryIsTheProgramsFolderUnlessSet) {
    TExecutePro execute;
    execute.SetCommandLine("/usr/bin/calidor /s");
    EXPECT_EQ(execute.DefaultDirectory, "/usr/bin/");
    execute.SetCommandLine("/opt/other /s");
    EXPECT_EQ(execute.DefaultDirectory, "/usr/bin/");
    EXPECT_EQ(execute.ProgramPart(), "/opt/other");
    EXPECT_EQ(execute.ParameterPart(), "/s");
}

TEST(CommandLines, DefaultsAreAutoNormalMinimisedAndWaiting) {
    TExecutePro execute;
    EXPECT_EQ(execute.Mode, TExecMode::emAuto);
    EXPECT_EQ(execute.Priority, TExecPriority::epNormal);
    EXPECT_EQ(execute.WindowStyle, TExecWindowStyle::ewMinimize);
    EXPECT_TRUE(execute.Wait);
}

// The application's Title is the caption the captured message boxes are expected to carry. Self is
// the path of this test program, which the helper mode runs.
class Execute : public test::AppTest {
protected:
    Execute() { app.Title = "Calidor"; }
    std::string Self() const { return platform::ProgramPath(); }
    TExecutePro execute{&app};
};

// The expected text names ProcessExecute, the whole command line, the folder taken from that line
// and the system's error text. Execute returns false and leaves exactly one box.
TEST_F(Execute, AProgramThatCannotStartIsShownNotRaised) {
    EXPECT_FALSE(execute.Execute("/nonexistent/prog.exe /s"));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Calidor",
                                        "TExecutePro.ProcessExecute error:  CommandLine: /nonexistent/prog.exe /s "
                                        "DefaultDirectory: /nonexistent/ Message: No such file or directory"}}));
    EXPECT_FALSE(app.Terminated());  // shown only; the program goes on
}

// The helper's exit status, here 7, is what ExitCode reports after a waited run.
TEST_F(Execute, AProgramRunsToItsEndWithItsExitCode) {
    // A program file without ".exe" that may be run counts as a program.
    EXPECT_TRUE(execute.Execute(Self() + " --calidor-helper exit 7"));
    EXPECT_EQ(execute.ExitCode(), 7);
    EXPECT_TRUE(execute.Execute(HelperCommand({"exit", "0"})));
    EXPECT_EQ(execute.ExitCode(), 0);
    EXPECT_TRUE(boxes.empty());
}

// The helper writes its working folder, then the value it reads for the idle priority, then each
// argument on its own line. "a b" arrives as one argument, and $HOME arrives unexpanded, so no
// shell reads the line.
TEST_F(Execute, ThePriorityAndTheFolderReachTheProgram) {
    std::string record = sandbox.Dir() / "record.txt";
    execute.Priority = TExecPriority::epIdle;
    execute.DefaultDirectory = sandbox.Dir().Path().string();
    execute.Mode = TExecMode::emProcess;
    ASSERT_TRUE(execute.Execute(Self() + " --calidor-helper record " + record + " \"a b\" $HOME"));
    EXPECT_EQ(test::ReadText(record), sandbox.Dir().Path().string() + "/\n19\na b\n$HOME\n");
}

// WM_USER is posted before Execute starts. The helper sleeps 400 ms, so a handling time under 300
// ms after start shows that the wait dispatches messages. Unsigned subtraction of clock readings
// still gives the elapsed time if the clock wraps.
TEST_F(Execute, MessagesAreHandledWhileWaiting) {
    platform::RegisterWindowClass("Waiter");
    platform::WindowHandle window = platform::CreateMessageWindow("Waiter", "w");
    uint32_t handledAt = 0;
    platform::SetWindowProc(window, [&](const platform::Message&) -> intptr_t {
        handledAt = platform::TimeGetTime();
        return 0;
    });
    platform::PostMessage(window, platform::WM_USER);
    uint32_t start = platform::TimeGetTime();
    ASSERT_TRUE(execute.Execute(HelperCommand({"sleep", "400"})));
    uint32_t end = platform::TimeGetTime();
    EXPECT_GE(end - start, 400u);
    ASSERT_NE(handledAt, 0u);
    EXPECT_LT(handledAt - start, 300u);  // not only after the wait
    platform::DestroyWindow(window);
    platform::UnregisterWindowClass("Waiter");
}

// Terminating the application from inside the wait ends it well before the helper's 10 s sleep.
// Execute still reports the start as a success, but no exit code is known.
TEST_F(Execute, WaitingEndsWhenTheApplicationTerminates) {
    platform::RegisterWindowClass("Ender");
    platform::WindowHandle window = platform::CreateMessageWindow("Ender", "e");
    platform::SetWindowProc(window, [&](const platform::Message&) -> intptr_t {
        app.Terminate();
        return 0;
    });
    platform::PostMessage(window, platform::WM_USER);
    uint32_t start = platform::TimeGetTime();
    EXPECT_TRUE(execute.Execute(HelperCommand({"sleep", "10000"})));
    EXPECT_LT(platform::TimeGetTime() - start, 5000u);
    EXPECT_EQ(execute.ExitCode(), std::nullopt);
    platform::DestroyWindow(window);
    platform::UnregisterWindowClass("Ender");
}

// With Wait off, Execute returns within 1 s although the helper sleeps for 2 s.
TEST_F(Execute, WithoutWaitingItReturnsAtOnce) {
    execute.Wait = false;
    uint32_t start = platform::TimeGetTime();
    EXPECT_TRUE(execute.Execute(HelperCommand({"sleep", "2000"})));
    EXPECT_LT(platform::TimeGetTime() - start, 1000u);
}

// PATH is replaced by a folder holding a script named xdg-open. The script writes each of its
// arguments, bracketed, into the record file.
TEST_F(Execute, DocumentsGoToTheDesktopsOpenerAsOneArgument) {
    // A stand-in for xdg-open that records its arguments.
    std::string bin = sandbox.Dir() / "bin";
    std::filesystem::create_directories(bin);
    std::string record = sandbox.Dir() / "opened.txt";
    test::WriteText(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > " + record + "\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    test::ScopedEnv path("PATH", bin);

    execute.Mode = TExecMode::emShell;
    // In shell mode the document is handed over as ./-rf, so the opener cannot take it for an
    // option.
    ASSERT_TRUE(execute.Execute("-rf"));  // would read as an option
    // Polls up to 200 times at 10 ms, about 2 s, until the opener has written its record.
    for (int i = 0; i < 200 && test::ReadText(record).empty(); ++i) platform::Sleep(10);
    EXPECT_EQ(test::ReadText(record), "[./-rf]\n");

    // The record is removed so that the next poll waits for fresh output.
    std::filesystem::remove(record);
    execute.Mode = TExecMode::emAuto;
    // In auto mode a name that is no program goes to the opener, passed unchanged as one argument.
    ASSERT_TRUE(execute.Execute("notes.txt"));  // no program: opened
    for (int i = 0; i < 200 && test::ReadText(record).empty(); ++i) platform::Sleep(10);
    EXPECT_EQ(test::ReadText(record), "[notes.txt]\n");
}

// PATH names a folder with no opener, so the shell start fails. The box names ShellExecute and
// shows an empty DefaultDirectory, because notes.txt has no folder part.
TEST_F(Execute, AMissingOpenerIsShown) {
    test::ScopedEnv path("PATH", sandbox.Dir().Path().string());
    execute.Mode = TExecMode::emShell;
    EXPECT_FALSE(execute.Execute("notes.txt"));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Calidor",
                                        "TExecutePro.ShellExecute error:  CommandLine: notes.txt DefaultDirectory:  "
                                        "Message: No such file or directory"}}));
}

}  // namespace
}  // namespace calidor
