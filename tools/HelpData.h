#pragma once
// The program's help data, written from readable source text (resources/help/*.txt) in the form
// that TDataHelp reads. The build runs the help-data tool over the source text and carries what it
// writes in the program as the resource HELP of type CNT.
//
// Source text (UTF-8), line by line:
//   % caption       starts a chapter of the contents; the chapter is a topic of its own (its key
//                   the caption) that lists the chapter's topics
//   # key           starts a topic of the chapter; the key is its title and the name that
//                   windows open it by
//   ## text         a sub-title
//   @ name          starts a named entry, which topics include by name
//   <<name>>        (a line of its own) includes the named entry here
//   other lines     text; a blank line ends a paragraph
// In text, [[words|key]] links to the topic key, shown as words; [[key]] shows the key itself.

#include "foundation/CountedLists.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One section item of a topic or named entry: kind 0 a paragraph, 1 a sub-title, 6 blank lines
// (Lines), 7 an include of the named entry Text. Texts are GBK marked-up text.
struct THelpItem {
  uint8_t Kind = 0;
  uint8_t Style = 0;
  std::string Text;
  int32_t Lines = 0;
};

struct THelpEntry {
  std::string Key;  // GBK
  std::vector<THelpItem> Items;
};

struct THelpChapter {
  std::string Caption;          // GBK; also the key of the chapter's own topic
  std::vector<int32_t> Topics;  // topic numbers, in order
  int32_t Topic = -1;           // the chapter's own topic, which links to its topics
};

struct THelpData {
  std::string RootCaption;  // GBK; the root node of the contents shows no topic
  std::vector<THelpEntry> Topics;
  std::vector<THelpEntry> NamedEntries;
  std::vector<THelpChapter> Chapters;
  std::vector<std::string> LinkKeys;  // the topic key of link n (GBK)
};

// Adds the chapters, topics and named entries of one source file. False with a message naming the
// file and line (UTF-8) for a line that cannot be read, a topic outside a chapter or a key given
// twice.
bool ParseHelpSource(std::string_view utf8, const std::string& fileName, THelpData& data,
                     std::string& error);
// False with a message for a link to a topic or an include of a named entry that does not exist.
bool CheckHelpReferences(const THelpData& data, std::string& error);
// The bytes of the help data.
TByteList WriteHelpData(const THelpData& data);
