#pragma once
// Topics: a text written with topic markup, read as parts with links between them. A line
// `.topic Name[=N][, Name[=N]...]` in column 1 begins a topic and is not stored; the lines
// before the first are the contents. `{text:Name}` is a link shown as `text`, `{Name}` one
// shown as `Name`, and `{{` shows `{`. The stored lines hold the text as shown.

#include <cstdint>
#include <string>
#include <vector>

// The number of the contents; every other topic's is from first_topic_number up.
constexpr int contents_number = 0;
constexpr int first_topic_number = 2;
constexpr int last_topic_number = 65535;

// A link: where it shows and the topic it opens.
struct TopicLink {
  int line = 0;    // the stored line it is on, from 1
  int column = 0;  // the byte of that line it begins at, from 0
  int width = 0;   // the bytes it shows
  int topic = 0;   // the index in Topics::list of the topic it opens
};

// One topic: its number, its names, and the stored lines it holds.
struct Topic {
  int number = contents_number;
  // Its names as written, in the order of its .topic line; none for the contents.
  std::vector<std::string> names;
  int first_line = 1;  // its first stored line, from 1
  int lines = 0;       // how many stored lines it holds (none is allowed)
  int title_line = 0;  // its first stored line that is not blank; 0 when it has none
};

// The topics of a text in the order they are written (the contents first, where the text has
// lines before its first .topic), and every link in the order of the stored lines.
struct Topics {
  std::vector<Topic> list;
  std::vector<TopicLink> links;
  bool has_contents() const { return !list.empty() && list.front().number == contents_number; }
};

// What is wrong with a text's markup: the line of the file it is on, and why, in a few words.
struct MarkupFault {
  int line = 0;
  std::string reason;
};
