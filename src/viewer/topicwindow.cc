#include "viewer/topicwindow.h"

#include <algorithm>

TopicWindow::TopicWindow(const LineTable& table, int topic) : table_(&table), topic_(topic) {
  const Topics& topics = table.topics();
  if (topic == whole_text) {
    lines_ = table.lines();
    return;
  }
  if (topic == title_list) {
    // A line a topic: its title as stored, or its first name where it has none; all a link.
    lines_ = static_cast<int>(topics.list.size());
    for (int k = 1; k <= lines_; ++k)
      links_.push_back({k, 0, static_cast<int>(line(k).size()), k - 1});
    return;
  }
  const Topic& shown = topics.list[static_cast<size_t>(topic)];
  first_ = shown.first_line;
  lines_ = shown.lines;
  auto from = std::lower_bound(topics.links.begin(), topics.links.end(), first_,
                               [](const TopicLink& link, int line) { return link.line < line; });
  for (; from != topics.links.end() && from->line < first_ + lines_; ++from)
    links_.push_back({from->line - first_ + 1, from->column, from->width, from->topic});
}

std::string_view TopicWindow::line(int k) const {
  if (topic_ != title_list) return table_->line(first_ + k - 1);
  const Topic& topic = table_->topics().list[static_cast<size_t>(k - 1)];
  return topic.title_line != 0 ? table_->line(topic.title_line)
                               : std::string_view(topic.names.front());
}

int TopicWindow::window_line(int stored) const {
  if (topic_ == title_list || stored < first_ || stored >= first_ + lines_) return 0;
  return stored - first_ + 1;
}

int topic_of_line(const Topics& topics, int stored) {
  const auto after =
      std::upper_bound(topics.list.begin(), topics.list.end(), stored,
                       [](int line, const Topic& topic) { return line < topic.first_line; });
  return static_cast<int>(after - topics.list.begin()) - 1;
}
