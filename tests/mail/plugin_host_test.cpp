// The plug-in host against real plug-in libraries built with the tests, each logging its load, its unload and
// its calls to "plugin.log" in the program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mail/plugin_host.h"
#include "platform/process.h"
#include "tests/support/current_folder.h"
#include "tests/support/temp_folder.h"

using namespace mail;
using test_support::TempFolder;

namespace {

// A ".dll" suffix in any case becomes ".so", even inside the name ("my.dll.v2"); a name without a
// suffix, or with a suffix such as ".dl", gets ".so" appended; ".so" names and folder parts pass
// through unchanged.
TEST(PluginLibraryFileName, DllNamesBecomeSharedObjects) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"main", "main.so"},          {"main.so", "main.so"},          {"tools.DLL", "tools.so"},
        {"tools.dll", "tools.so"},    {"Custom.Dll", "Custom.so"},     {"my.dll.v2", "my.so.v2"},
        {"tools", "tools.so"},        {"lib/tools.so", "lib/tools.so"}, {"/opt/x/tools.dll", "/opt/x/tools.so"},
        {"archive.dl", "archive.dl.so"},
    };
    for (const auto& c : cases) EXPECT_EQ(PluginLibraryFileName(c.name), c.file) << c.name;
}

// Returns plugin.log line by line; if no plug-in ever wrote the file, the stream fails at once and
// the vector is empty.
std::vector<std::string> ReadLog(const TempFolder& folder) {
    std::vector<std::string> lines;
    std::ifstream in(folder / "plugin.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The pointer a log line shows after "-> " or as the last argument before ")".
std::string PointerAfterArrow(const std::string& line) { return line.substr(line.rfind("-> ") + 3); }
// Takes the text between the last '|' and the final character, e.g. "f(a|b|0x10)" gives "0x10";
// the line must hold a '|' and end in ')'.
std::string LastArgument(const std::string& line) {
    const std::size_t bar = line.rfind('|');
    return line.substr(bar + 1, line.size() - bar - 2);
}

// Gathers every text the host hands to its print callback, so tests can check whether a notice was
// printed and with which text.
struct PrinterCalls {
    std::vector<std::string> texts;
};

class PluginHostTest : public ::testing::Test {
protected:
    // The host works on the temporary folder; printing appends to printed, and printing counts as
    // off only when do_not_print is exactly "1". The lambda captures this, so the host must not
    // outlive the fixture.
    PluginHost MakeHost(const char* do_not_print = "") {
        PluginHostSettings settings;
        settings.program_folder = folder.path();
        settings.print_paypal_notice = [this](std::string_view text) { printed.texts.emplace_back(text); };
        settings.paypal_printing_off = [do_not_print] { return std::string(do_not_print) == "1"; };
        return PluginHost(settings);
    }
    // Copies a plug-in built with the tests into the program folder under the name the host looks
    // for; copy_file throws if that name exists.
    void Install(const char* built_path, const char* as) {
        std::filesystem::copy_file(built_path, folder / as);
    }

    TempFolder folder;
    PrinterCalls printed;
};

// With no main.so in the folder, each hook gives its neutral answer: the export call succeeds,
// save-complete gives 0, and Start gives no text and an empty token.
TEST_F(PluginHostTest, WithoutPluginEveryHookAgreesAndPayPalNoticesArePrinted) {
    PluginHost host = MakeHost();
    EXPECT_EQ(host.GetPluginLibrary(), nullptr);
    EXPECT_TRUE(host.CallPluginExport("OnPreInit"));
    EXPECT_EQ(host.CallOnInternetFormReceivedSaveComplete("Loan", "17", "Name: Ann\r\n"), 0);
    auto start = host.OnOpenDocumentStart("Loan", "17", "Name: Ann\r\n");
    EXPECT_FALSE(start.text.has_value());
    EXPECT_TRUE(start.token.empty());
    host.OnOpenDocumentComplete("Loan", "17", "Name: Ann\r\n", start.token);
    EXPECT_EQ(host.CallOnInternetFormReceived2("Loan", "Name: Ann\r\n", {}), 0);

    // Without a plug-in, a PayPal notice is printed with the received text, and no replacement
    // text comes back.
    auto received = host.CallOnInternetFormReceived1("PAYPAL_TRANSACTION", "item: 1\r\n", "the received text");
    EXPECT_FALSE(received.text.has_value());
    ASSERT_EQ(printed.texts.size(), 1u);
    EXPECT_EQ(printed.texts[0], "the received text");

    host.CallOnInternetFormReceived1("Loan", "Name: Ann\r\n", "received");
    EXPECT_EQ(printed.texts.size(), 1u) << "only PayPal notices are printed";
}

TEST_F(PluginHostTest, DoNotPrintFlagStopsThePrinting) {
    PluginHost host = MakeHost("1");
    EXPECT_FALSE(host.CallOnInternetFormReceived1("PAYPAL_TRANSACTION", "item: 1\r\n", "received").text);
    EXPECT_TRUE(printed.texts.empty());
}

// No printing-off callback is set here, so the host reads company.txt from the current folder at
// each notice: the field after these fourteen decides, "1" stopping the print and an empty value
// allowing it.
TEST_F(PluginHostTest, CompanyDoNotPrintFlagIsReadAtEachNotice) {
    test_support::ScopedCurrentFolder in_program_folder(folder.path());
    PluginHostSettings settings;
    settings.print_paypal_notice = [this](std::string_view text) { printed.texts.emplace_back(text); };
    PluginHost host(settings);
    const std::string fields = "Acme\tMain St\tTown\tST\t12345\tinfo@acme.test\t555\twww.acme.test\t\t\t\t\t1\t\t";
    test_support::WriteFileBytes(folder / "company.txt", fields + "1\t");
    host.CallOnInternetFormReceived1("PAYPAL_TRANSACTION", "item: 1\r\n", "first");
    EXPECT_TRUE(printed.texts.empty());
    test_support::WriteFileBytes(folder / "company.txt", fields + "\t");
    host.CallOnInternetFormReceived1("PAYPAL_TRANSACTION", "item: 1\r\n", "second");
    EXPECT_EQ(printed.texts, std::vector<std::string>{"second"});
}

// The probe runs in a folder whose main.so is also on LD_LIBRARY_PATH, but given the empty
// temporary folder as program folder it reports "null", and no log shows the plug-in never ran;
// the host does not load through the library search path.
TEST_F(PluginHostTest, PluginOnTheLibraryPathIsNeverLoaded) {
    TempFolder elsewhere;
    std::filesystem::copy_file(TEST_PLUGIN_INTAKE_PATH, elsewhere / "main.so");
    std::string output;
    platform::ProcessOptions options;
    options.working_directory = elsewhere.str();
    options.extra_environment = {"LD_LIBRARY_PATH=" + elsewhere.str()};
    auto run = platform::RunProcessCapture({PLUGIN_PROBE_PATH, folder.str()}, output, false, options);
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(output, "null\n");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "plugin.log"));

    // The same probe finds the plug-in of its program folder.
    output.clear();
    auto found = platform::RunProcessCapture({PLUGIN_PROBE_PATH, elsewhere.str()}, output, false, options);
    ASSERT_TRUE(found.Started());
    EXPECT_EQ(output, "loaded\n");
}

// The intake plug-in replaces the text with "REPLACED"; the library stays cached until Received2
// gets the returned token, then unloads, so the log holds one load and one unload around the call.
// A loaded plug-in also stops the printing.
TEST_F(PluginHostTest, ReceivedOneReplacesAndStaysLoadedUntilReceivedTwo) {
    Install(TEST_PLUGIN_INTAKE_PATH, "main.so");
    PluginHost host = MakeHost();
    auto received = host.CallOnInternetFormReceived1("PAYPAL_TRANSACTION", "Name: Ann\r\n", "received");
    ASSERT_TRUE(received.text.has_value());
    EXPECT_EQ(*received.text, "REPLACED");
    EXPECT_TRUE(host.HasCachedPluginLibrary());
    EXPECT_TRUE(printed.texts.empty()) << "a loaded plug-in takes the notice";
    EXPECT_EQ(host.CallOnInternetFormReceived2("PAYPAL_TRANSACTION", *received.text, received.token), 0);
    EXPECT_FALSE(host.HasCachedPluginLibrary());
    const auto log = ReadLog(folder);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "main.so load");
    // What follows " ->" is a pointer that differs from run to run, so only the text before it is
    // compared.
    EXPECT_EQ(log[1].substr(0, log[1].find(" ->")),
              "main.so OnInternetFormReceived1(PAYPAL_TRANSACTION|Name: Ann\\r\\n)");
    EXPECT_EQ(log[2], "main.so unload");
}

// With this plug-in, Received1 returns no text, and its token reaches Received2 as a null pointer,
// logged as "(nil)"; Received2's answer, kPluginHandledSubmissionNoMail, is what the host returns.
TEST_F(PluginHostTest, ReceivedTwoAloneGetsTheNullTokenAndDecides) {
    Install(TEST_PLUGIN_RECEIVED2_PATH, "main.so");
    PluginHost host = MakeHost();
    auto received = host.CallOnInternetFormReceived1("Loan", "Name: Ann\r\n", "received");
    EXPECT_FALSE(received.text.has_value());
    EXPECT_EQ(host.CallOnInternetFormReceived2("Loan", "Name: Ann\r\n", received.token),
              kPluginHandledSubmissionNoMail);
    const auto log = ReadLog(folder);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "main.so load");
    EXPECT_EQ(log[1], "main.so OnInternetFormReceived2(Loan|Name: Ann\\r\\n|" + std::string("(nil)") + ")");
    EXPECT_EQ(log[2], "main.so unload");
}

// Start's token reaches Complete unchanged: the pointer Start's log line shows after "-> " equals
// the last argument of Complete's line. The library stays cached between the two calls and unloads
// after Complete.
TEST_F(PluginHostTest, DocumentCompleteGetsTheVeryPointerOfStart) {
    Install(TEST_PLUGIN_DOCUMENTS_PATH, "main.so");
    PluginHost host = MakeHost();
    auto start = host.OnOpenDocumentStart("Loan", "17", "Name: Ann\r\n");
    ASSERT_TRUE(start.text.has_value());
    EXPECT_EQ(*start.text, "X");
    EXPECT_TRUE(host.HasCachedPluginLibrary());
    EXPECT_EQ(ReadLog(folder).size(), 2u) << "still loaded between Start and Complete";
    host.OnOpenDocumentComplete("Loan", "17", "X", start.token);
    EXPECT_FALSE(host.HasCachedPluginLibrary());
    const auto log = ReadLog(folder);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "main.so load");
    EXPECT_EQ(log[1].substr(0, log[1].find(" ->")), "main.so OnOpenDocumentStart(Loan|17|Name: Ann\\r\\n)");
    EXPECT_EQ(log[2].substr(0, log[2].rfind('|')), "main.so OnOpenDocumentComplete(Loan|17|X");
    EXPECT_EQ(LastArgument(log[2]), PointerAfterArrow(log[1]));
    EXPECT_EQ(log[3], "main.so unload");
}

// A start-up export loads the plug-in, calls it and unloads it at once; the false result is the
// plug-in's own answer.
TEST_F(PluginHostTest, StartUpHooksLoadForTheirCallAlone) {
    Install(TEST_PLUGIN_DOCUMENTS_PATH, "main.so");
    PluginHost host = MakeHost();
    EXPECT_FALSE(host.CallPluginExport("OnPreInit"));
    EXPECT_FALSE(host.HasCachedPluginLibrary());
    EXPECT_EQ(ReadLog(folder), (std::vector<std::string>{"main.so load", "main.so OnPreInit()", "main.so unload"}));
    EXPECT_TRUE(host.CallPluginExport("OnPostInit")) << "a missing function agrees";
}

// "tools.DLL" resolves to tools.so. main.so is loaded first and stays cached because it lacks
// Stamp. Call passes the document, returns "Y", then calls Stamp again with two nulls and that
// text before unloading tools.so.
TEST_F(PluginHostTest, ButtonWithDocumentCallsItsOwnLibraryAndHandsTheTextBack) {
    Install(TEST_PLUGIN_DOCUMENTS_PATH, "main.so");
    Install(TEST_PLUGIN_BUTTON_PATH, "tools.so");
    PluginHost host = MakeHost();
    PluginButtonCall call = host.FindButtonFunction("tools.DLL", "Stamp");
    ASSERT_TRUE(call);
    auto text = call.Call("Loan", "17", "Name: Ann\r\n");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "Y");
    EXPECT_TRUE(host.HasCachedPluginLibrary()) << "the plug-in without Stamp stays cached";
    EXPECT_EQ(ReadLog(folder), (std::vector<std::string>{"main.so load", "tools.so load",
                                                         "tools.so Stamp(Loan|17|Name: Ann\\r\\n)",
                                                         "tools.so Stamp((null)|(null)|Y)", "tools.so unload"}));
}

// Without a document, Stamp gets a null for each of its three arguments.
TEST_F(PluginHostTest, ButtonWithoutDocumentGetsThreeNulls) {
    Install(TEST_PLUGIN_BUTTON_PATH, "tools.so");
    PluginHost host = MakeHost();
    PluginButtonCall call = host.FindButtonFunction("tools.DLL", "Stamp");
    ASSERT_TRUE(call);
    call.CallWithoutDocument();
    EXPECT_EQ(ReadLog(folder), (std::vector<std::string>{"tools.so load", "tools.so Stamp((null)|(null)|(null))",
                                                         "tools.so unload"}));
}

// When main.so itself has the function, the library named in the call is not needed; by the end of
// the block the host no longer holds main.so and has unloaded it.
TEST_F(PluginHostTest, ButtonFunctionOfThePluginFreesThePlugin) {
    Install(TEST_PLUGIN_BUTTON_PATH, "main.so");
    PluginHost host = MakeHost();
    {
        PluginButtonCall call = host.FindButtonFunction("missing.dll", "Stamp");
        ASSERT_TRUE(call);
        EXPECT_EQ(call.Call("Loan", "", "Name: Ann\r\n"), "Y");
    }
    EXPECT_FALSE(host.HasCachedPluginLibrary());
    EXPECT_EQ(ReadLog(folder).back(), "main.so unload");
}

// A library without the function, or one that does not exist, gives an empty call: tools.so is
// loaded and unloaded only to look, absent loads nothing, and main.so stays cached.
TEST_F(PluginHostTest, ButtonFunctionFoundNowhereCallsNothing) {
    Install(TEST_PLUGIN_DOCUMENTS_PATH, "main.so");
    Install(TEST_PLUGIN_INTAKE_PATH, "tools.so");
    PluginHost host = MakeHost();
    EXPECT_FALSE(host.FindButtonFunction("tools", "Stamp"));
    EXPECT_FALSE(host.FindButtonFunction("absent", "Stamp"));
    EXPECT_TRUE(host.HasCachedPluginLibrary());
    EXPECT_EQ(ReadLog(folder), (std::vector<std::string>{"main.so load", "tools.so load", "tools.so unload"}));
}

}  // namespace
