#include "viewer/search.h"

#include <gtest/gtest.h>

#include "text/loader.h"

TEST(Search, TypedTextInTheCodePage) {
  EXPECT_EQ(in_code_page("Keys", CodePage::cp437), "Keys");
  EXPECT_EQ(in_code_page("caf\u00e9 \u2550\u2192", CodePage::cp437), "caf\x82 \xcd\x1a");
  EXPECT_EQ(in_code_page("1 \u20ac", CodePage::cp437), std::nullopt) << "no euro sign";
  EXPECT_EQ(in_code_page("\xff", CodePage::cp437), std::nullopt) << "no UTF-8";
}

TEST(Search, FindsTheFirstLineAfterOneGoingRoundOnce) {
  LineTable table;
  load_text("a key\r\nno\r\nKEY and key\r\nno\r\n", table);
  const struct {
    const char* label;
    const char* text;
    int after;
    std::optional<Match> found;
  } cases[] = {
      {"the next line that holds it, its first match", "key", 1, Match{3, 0, 3}},
      {"round past the end", "key", 3, Match{1, 2, 3}},
      {"the line it starts after comes last", "a k", 1, Match{1, 0, 3}},
      {"nowhere", "keys", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<Match> found = find_text(table, c.text, c.after, CodePage::cp437);
    ASSERT_EQ(found.has_value(), c.found.has_value());
    if (found) {
      EXPECT_EQ(std::tie(found->line, found->at, found->size),
                std::tie(c.found->line, c.found->at, c.found->size));
    }
  }
  EXPECT_EQ(find_text(LineTable(), "key", 1, CodePage::cp437), std::nullopt) << "no lines";
}
