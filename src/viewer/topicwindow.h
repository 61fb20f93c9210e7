#pragma once
// What the pager shows of a text: all of it, or, where it has topics, one topic at a time (or
// the list of its topics' titles made for a text without contents). The window's lines are
// numbered from 1; this is the one place that maps them to the table's stored lines.

#include <string_view>
#include <vector>

#include "text/linetable.h"

// A link as the window shows it: on its line, from byte column, width bytes.
struct WindowLink {
  int line, column, width;
  int topic;  // the index in Topics::list of the topic it opens
};

class TopicWindow {
 public:
  // What a window shows besides a topic of the list: the whole text, or the list of titles.
  static constexpr int whole_text = -2, title_list = -1;

  // The window onto topic, an index in table.topics().list, or whole_text or title_list.
  TopicWindow(const LineTable& table, int topic);

  int topic() const { return topic_; }
  int lines() const { return lines_; }
  // Line k of the window, 1 <= k <= lines().
  std::string_view line(int k) const;
  // The stored line that line k shows; 0 for a line of the list of titles.
  int stored_line(int k) const { return topic_ == title_list ? 0 : first_ + k - 1; }
  // The window's line that shows stored line, or 0 where it shows none.
  int window_line(int stored) const;
  // Its links, in the order of its lines.
  const std::vector<WindowLink>& links() const { return links_; }

 private:
  const LineTable* table_;
  int topic_;
  int first_ = 1, lines_ = 0;
  std::vector<WindowLink> links_;
};

// The topic of the table's topics that holds stored line, by index.
int topic_of_line(const Topics& topics, int stored);
