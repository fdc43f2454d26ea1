// The generator on a script that uses every form it reads: the table it
// writes, entry by entry.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/resource_table.h"

// C linkage leaves the name unmangled, so the table linked into this test must be defined under
// exactly this name and with the same linkage.
extern "C" const OrvResourceTable orvantis_resource_table;

namespace {

const OrvResourceTable& table = orvantis_resource_table;

// Counts are asserted before the entries they cover are indexed, so a table that came out too
// short ends the test instead of being read past its end.
TEST(ResourceGenerator, ReadsLanguageMenusAndStrings) {
    EXPECT_EQ(table.language, 7u);
    EXPECT_EQ(table.sublanguage, 2u);
    ASSERT_EQ(table.num_menus, 3u);

    const OrvResourceMenu& first = table.menus[0];
    EXPECT_EQ(first.id, 200u);
    EXPECT_EQ(first.name, nullptr);
    ASSERT_EQ(first.num_popups, 2u);
    const OrvResourcePopup& one = first.popups[0];
    EXPECT_STREQ(one.text, "&One");
    ASSERT_EQ(one.num_items, 3u);
    EXPECT_STREQ(one.items[0].text, "&Open\tCtrl+O");
    EXPECT_EQ(one.items[0].command, 10u);
    EXPECT_EQ(one.items[0].flags, 0u);
    EXPECT_EQ(one.items[1].text, nullptr) << "a separator";
    EXPECT_STREQ(one.items[2].text, "&Quit");
    EXPECT_EQ(one.items[2].command, 11u) << "a name defined as another name";
    // Two flags joined on one item, so the stored value is 9.
    EXPECT_EQ(one.items[2].flags, 0x1u | 0x8u);
    EXPECT_STREQ(first.popups[1].text, "T&wo");
    EXPECT_EQ(first.popups[1].flags, 0x2u);
    EXPECT_EQ(first.popups[1].num_items, 0u);

    // Decimal 42, the value of IDM_SECOND once its parentheses are dropped.
    EXPECT_EQ(table.menus[1].id, 0x2Au) << "a parenthesised hexadecimal definition";
    EXPECT_EQ(table.menus[1].popups[0].items[0].command, 0x30u);
    EXPECT_EQ(table.menus[1].popups[0].items[0].flags, 0x2u);
    EXPECT_STREQ(table.menus[2].name, "NAMED");

    ASSERT_EQ(table.num_strings, 3u);
    EXPECT_EQ(table.strings[0].id, 7u);
    EXPECT_STREQ(table.strings[0].text, "say \"hi\" \\ there");
    EXPECT_EQ(table.strings[1].id, 8u);
    // The compiler reads \t as a tab and octal \101 as 'A', so the text expected is "tab", a tab,
    // then "hereA".
    EXPECT_STREQ(table.strings[1].text, "tab\there\101");
    EXPECT_EQ(table.strings[2].id, 16u);
    EXPECT_STREQ(table.strings[2].text, "");
}

}  // namespace
