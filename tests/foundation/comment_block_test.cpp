// Filling company values into template blocks.
#include "foundation/comment_block.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case runs ReplaceCommentBlock on one text and compares the whole result. The cases show
// four rules: the key matches blocks in either case, and "companylogo" finds COMPANYLOGO. An empty
// value leaves the old content. The logo key wraps its value in an IMG tag. A start marker with no
// END after it is left as it stands.
TEST(ReplaceCommentBlockTest, FillsEveryBlockOfTheKey) {
    const struct {
        const char* text;
        const char* key;
        const char* value;
        const char* expected;
    } cases[] = {
        {"<b><!--COMPANYNAME-->old<!--END--></b><!--companyname-->x<!--end-->", "COMPANYNAME", "Acme",
         "<b><!--COMPANYNAME-->Acme<!--END--></b><!--companyname-->Acme<!--end-->"},
        {"<!--COMPANYNAME--><!--END-->", "COMPANYNAME", "Acme", "<!--COMPANYNAME-->Acme<!--END-->"},
        {"<!--COMPANYNAME-->old<!--END-->", "COMPANYNAME", "", "<!--COMPANYNAME-->old<!--END-->"},
        {"<!--COMPANYLOGO-->x<!--END-->", "companylogo", "https://x/l.gif",
         "<!--COMPANYLOGO--><IMG src=\"https://x/l.gif\" border=0><!--END-->"},
        // A value holding its own start marker is not filled again: the search resumes after the block.
        {"<!--COMPANYNAME-->a<!--END-->", "COMPANYNAME", "<!--COMPANYNAME-->",
         "<!--COMPANYNAME--><!--COMPANYNAME--><!--END-->"},
        {"<!--COMPANYNAME-->a<!--END--> <!--COMPANYNAME-->b<!--END-->", "COMPANYNAME", "x<!--END-->y",
         "<!--COMPANYNAME-->x<!--END-->y<!--END--> <!--COMPANYNAME-->x<!--END-->y<!--END-->"},
        {"<!--COMPANYNAME-->no end", "COMPANYNAME", "Acme", "<!--COMPANYNAME-->no end"},
        {"<!--COMPANYSTREET-->s<!--END--><!--COMPANYNAME-->n<!--END-->", "COMPANYNAME", "Acme",
         "<!--COMPANYSTREET-->s<!--END--><!--COMPANYNAME-->Acme<!--END-->"},
        {"no blocks at all", "COMPANYNAME", "Acme", "no blocks at all"},
        {"", "COMPANYNAME", "Acme", ""},
    };
    // The streamed text and value name the failing row, since the table holds ten of them.
    for (const auto& c : cases)
        EXPECT_EQ(foundation::ReplaceCommentBlock(c.text, c.key, c.value), c.expected) << c.text << " / " << c.value;
}

// Filling twice shows that the markers survive a fill: the second call finds the same block again
// and its content becomes exactly the new value.
TEST(ReplaceCommentBlockTest, FilledTemplateCanBeFilledAgain) {
    std::string page = "<h1><!--COMPANYNAME-->Your name<!--END--></h1>";
    page = foundation::ReplaceCommentBlock(page, "COMPANYNAME", "Acme");
    page = foundation::ReplaceCommentBlock(page, "COMPANYNAME", "Acme & Sons");
    EXPECT_EQ(page, "<h1><!--COMPANYNAME-->Acme & Sons<!--END--></h1>");
}

}  // namespace
