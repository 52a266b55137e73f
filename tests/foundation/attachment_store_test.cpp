// The attachment file of a record, and the attachment chosen from its popup (a test chooser answers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/attachment_store.h"
#include "foundation/popup_chooser.h"
#include "tests/foundation/program_folder_fixture.h"

using namespace foundation;

namespace {

// Each block is the marker, the name, a colon, ATTACHMENT_filetype="type", the data, CRLF and a
// closing marker. When blocks are concatenated, one block's closing marker sits right against the
// next block's opening marker.
const std::string kMarker = "|||BASE64|||";
std::string Block(const std::string& name, const std::string& type, const std::string& data) {
    return kMarker + name + ":ATTACHMENT_filetype=\"" + type + "\"" + data + "\r\n" + kMarker;
}

// Answers with the item of a given name (0 when absent, or when told to dismiss) and keeps what it was asked.
class TestChooser final : public PopupChooser {
public:
    // Returns the 1-based position of the first item equal to answer, or 0 when none matches.
    // Every request is kept so tests can inspect the title, items, position and icon that were
    // offered.
    int Choose(const PopupMenuRequest& request) override {
        requests.push_back(request);
        for (std::size_t i = 0; i < request.items.size(); ++i) {
            if (request.items[i] == answer) return static_cast<int>(i + 1);
        }
        return 0;
    }
    std::string answer;
    std::vector<PopupMenuRequest> requests;
};

// chooser_ is declared before scoped_chooser_, so it is constructed first and destroyed last. The
// scope that installs it therefore never outlives it.
class AttachmentStoreTest : public test_support::ProgramFolderTest {
protected:
    // ListRecordAttachments fills both the file's text and the names; only the names are returned.
    std::vector<std::string> List(const std::string& id) {
        std::string text;
        std::vector<std::string> names;
        ListRecordAttachments(text, id, names);
        return names;
    }
    TestChooser chooser_;
    ScopedPopupChooser scoped_chooser_{chooser_};
};

TEST_F(AttachmentStoreTest, SavingKeepsTheTextExactly) {
    EXPECT_TRUE(SaveRecordAttachments("", "17"));
    // Saving empty text succeeds but creates no attachments folder.
    EXPECT_FALSE(Exists("attachments"));

    const std::string one = Block("photo", "gif", "YWJj");
    EXPECT_TRUE(SaveRecordAttachments(one, "17"));
    EXPECT_EQ(Read("attachments/17.att"), one);
    EXPECT_TRUE(HasRecordAttachments("17"));
    EXPECT_EQ(ReadRecordAttachments("17"), one);
    EXPECT_EQ(List("17"), (std::vector<std::string>{"photo"}));

    const std::string two = Block("resume", "pdf", "JVBERi0=");
    SaveRecordAttachments(two, "17");
    // A second save replaces the file rather than appending to it.
    EXPECT_EQ(Read("attachments/17.att"), two);  // only the second text is kept
}

TEST_F(AttachmentStoreTest, NothingIsWrittenForABadId) {
    // The ids cover an empty id, ids that climb out of the folder and a non-numeric one; each is
    // refused and nothing is written anywhere.
    for (const char* id : {"", "../x", "17/..", "a"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(SaveRecordAttachments(Block("photo", "gif", "YWJj"), id));
        EXPECT_FALSE(HasRecordAttachments(id));
    }
    EXPECT_FALSE(Exists("attachments"));
    EXPECT_FALSE(Exists("x.att"));
}

TEST_F(AttachmentStoreTest, ChoosingOneOfTwo) {
    SaveRecordAttachments(Block("photo", "gif", "YWJj") + Block("resume", "pdf", "JVBERi0="), "17");
    EXPECT_EQ(List("17"), (std::vector<std::string>{"photo", "resume"}));

    chooser_.answer = "resume";
    std::string data, type;
    ASSERT_TRUE(ChooseRecordAttachment("17", data, type, 30, 40));
    EXPECT_EQ(type, "pdf");
    // The returned data keeps the CRLF that ends the block's data.
    EXPECT_EQ(data, "JVBERi0=\r\n");
    ASSERT_EQ(chooser_.requests.size(), 1u);
    const PopupMenuRequest& request = chooser_.requests[0];
    EXPECT_EQ(request.title, "Attachments");
    EXPECT_EQ(request.items, (std::vector<std::string>{"photo", "resume"}));
    EXPECT_EQ(request.screen_x, 30);
    EXPECT_EQ(request.screen_y, 40);
    EXPECT_EQ(request.icon_resource, 14057);

    // An empty answer matches no item, so the chooser returns 0; both outputs are then cleared.
    chooser_.answer = "";  // dismissed
    EXPECT_FALSE(ChooseRecordAttachment("17", data, type, 0, 0));
    EXPECT_EQ(data, "");
    EXPECT_EQ(type, "");
}

TEST_F(AttachmentStoreTest, TheChosenNameMustMatchExactly) {
    const std::string text = Block("resume", "pdf", "JVBERi0=");
    std::string data = "old", type = "old";
    // "Resume" does not match "resume": the lookup is case-sensitive. A failed lookup still
    // empties outputs that held "old".
    EXPECT_FALSE(FindRecordAttachment(text, "Resume", data, type));
    EXPECT_EQ(data, "");
    EXPECT_EQ(type, "");
    EXPECT_TRUE(FindRecordAttachment(text, "resume", data, type));
    EXPECT_EQ(type, "pdf");
    EXPECT_EQ(data, "JVBERi0=\r\n");
}

TEST_F(AttachmentStoreTest, FirstOfTwoBlocksWithOneName) {
    // Both blocks are named "photo". The chooser answers position 1, and the first block's data
    // and type come back.
    SaveRecordAttachments(Block("photo", "gif", "YWJj") + Block("photo", "png", "ZGVm"), "17");
    EXPECT_EQ(List("17"), (std::vector<std::string>{"photo", "photo"}));
    chooser_.answer = "photo";
    std::string data, type;
    ASSERT_TRUE(ChooseRecordAttachment("17", data, type, 0, 0));
    EXPECT_EQ(type, "gif");
    EXPECT_EQ(data, "YWJj\r\n");
}

TEST_F(AttachmentStoreTest, NoFile) {
    EXPECT_FALSE(HasRecordAttachments("18"));
    EXPECT_TRUE(List("18").empty());
    EXPECT_EQ(ReadRecordAttachments("18"), "");
    chooser_.answer = "photo";
    std::string data, type;
    EXPECT_FALSE(ChooseRecordAttachment("18", data, type, 0, 0));
    // With no file, the chooser is never asked.
    EXPECT_TRUE(chooser_.requests.empty());  // nothing was offered
}

TEST_F(AttachmentStoreTest, DamagedBlocks) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    };
    // Listing stops at a damaged block but keeps the blocks before it. A block with a name and
    // colon but no closing marker is still listed.
    const Case cases[] = {
        {"no marker", "photo:ATTACHMENT_filetype=\"gif\"YWJj\r\n", {}},
        {"no colon after the marker", kMarker + "photo", {}},
        {"second block without its colon", Block("photo", "gif", "YWJj") + kMarker + "broken", {"photo"}},
        {"no closing marker", kMarker + "photo:ATTACHMENT_filetype=\"gif\"YWJj\r\n", {"photo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("attachments/20.att", c.text);
        EXPECT_EQ(List("20"), c.names);
    }
    // A block without its quoted type hands back nothing.
    Put("attachments/21.att", kMarker + "photo:ATTACHMENT_filetype=gif" + kMarker);
    chooser_.answer = "photo";
    std::string data, type;
    EXPECT_FALSE(ChooseRecordAttachment("21", data, type, 0, 0));
}

// No ScopedPopupChooser is installed in a plain TEST, so the choice fails and the output is
// emptied.
TEST(PopupChooserSeam, WithoutAChooserNothingIsChosen) {
    std::string chosen = "old";
    EXPECT_FALSE(ChooseAttachmentFromList({"photo"}, chosen, 0, 0));
    EXPECT_EQ(chosen, "");
}

}  // namespace
