/*
 * Turns help source text in UTF-8 into the bytes of a help data file with GBK text.
 * ParseHelpSource hands each line to TSourceReader, which adds topics, chapters, named entries and
 * link keys to a THelpData; several sources can be parsed into the same one. CheckHelpReferences
 * belongs after the last of them, because a link or include may name an entry that comes later.
 * WriteHelpData then packs the result into blocks through THelpFile. Topics and links are referred
 * to by their index, so neither list may be reordered between parsing and writing.
 */
#include "tools/HelpData.h"

#include "dataaccess/MarkupText.h"
#include "foundation/Compress.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr char kHelpFileHeader[16] = "TORVA HELP DATA";
// This equals the size of kHelpFileHeader: 15 characters and the closing zero byte. The two must
// change together.
constexpr int kHelpSettingsSizeAt = 16;
// Only rows in this range have their TagTable code written; other stored rows, such as 6 or 81,
// are written as 0.
constexpr int kFirstInlineTagRow = 65, kLastInlineTagRow = 80;
// The rows of the help's control bytes, in stored order (as the reader reads them).
constexpr uint8_t kStoredTagRows[] = {6,  11, 35, 36, 37, 38, 39, 40, 50, 51, 52, 53, 54,
                                      55, 56, 59, 60, 61, 62, 63, 64, 65, 66, 67, 81, 68,
                                      69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};
// The paragraph style of text: left-aligned with the first line indented.
constexpr uint8_t kIndentedParagraph = 3;
// Contents-tree node kinds: the root, a chapter, a topic.
constexpr uint8_t kRootNode = 1, kChapterNode = 2, kTopicNode = 3;

// Removing the carriage return lets a blank line in a file with CRLF endings count as empty and
// end the paragraph. Text of nothing but blanks gives an empty string.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Keeps references to the file name, the data and the error text, so all three must outlive the
// reader. Between lines it remembers the entry being filled and the paragraph still open.
class TSourceReader {
 public:
  TSourceReader(const std::string& fileName, THelpData& data, std::string& error)
      : fileName_(fileName), data_(data), error_(error) {}

  // A marker line first closes the open paragraph, so that its text goes to the entry before the
  // marker. Other lines are joined with one space: "ab" and "cd" become "ab cd". Trimming comes
  // first, so a lone "# " loses its blank and is read as text.
  bool Line(std::string_view raw, int number) {
    line_ = number;
    const std::string text = Trimmed(raw);
    if (text.empty()) return EndParagraph();
    if (text.starts_with("## ")) return EndParagraph() && AddItem(1, text.substr(3));
    if (text.starts_with("% ")) return EndParagraph() && StartChapter(text.substr(2));
    if (text.starts_with("# ")) return EndParagraph() && StartEntry(text.substr(2), false);
    if (text.starts_with("@ ")) return EndParagraph() && StartEntry(text.substr(2), true);
    if (text.starts_with("<<") && text.ends_with(">>")) {
      if (!EndParagraph() || !entry_) return Fail("an include outside a topic");
      // The two tests above cannot match overlapping characters, so the text has at least four and
      // the length cannot go below zero.
      std::optional<std::string> name = Gbk(Trimmed(text.substr(2, text.size() - 4)));
      if (!name) return Fail("text that has no GBK form");
      entry_->Items.push_back(THelpItem{7, 0, *name, 0});
      return true;
    }
    if (!paragraph_.empty()) paragraph_ += ' ';
    paragraph_ += text;
    return true;
  }

  // Has to be called once more after the last line, or a final paragraph without a blank line
  // after it is lost. An error in the paragraph is reported with the number of the line that ended
  // it.
  bool EndParagraph() {
    if (paragraph_.empty()) return true;
    const std::string text = std::move(paragraph_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    paragraph_.clear();
    return AddItem(0, text);
  }

 private:
  bool Fail(const std::string& what) {
    error_ = fileName_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }

  std::optional<std::string> Gbk(std::string_view utf8) { return platform::Utf8ToGbk(utf8); }

  // A chapter is a topic of its own that links to the topics it holds.
  bool StartChapter(const std::string& caption) {
    auto gbk = Gbk(caption);
    if (!gbk || gbk->empty()) return Fail("a caption that has no GBK form");
    if (HasTopic(*gbk)) return Fail("the key " + caption + " a second time");
    // The index is taken before the topic is pushed and therefore names the entry added next. In
    // an empty THelpData the first chapter gets topic 0 and the first topic under it gets 1.
    data_.Chapters.push_back(THelpChapter{*gbk, {}, static_cast<int32_t>(data_.Topics.size())});
    data_.Topics.push_back(
        THelpEntry{*gbk, {THelpItem{0, kIndentedParagraph, platform::Gbk("本部分包括以下主题："), 0}}});
    // Text right after a chapter line is refused until a topic or named entry starts.
    entry_ = nullptr;
    return true;
  }

  bool HasTopic(const std::string& key) const {
    return std::any_of(data_.Topics.begin(), data_.Topics.end(), [&](const THelpEntry& e) { return e.Key == key; });
  }

  // Keys must be unique within their own list only, so a topic and a named entry may share one. A
  // topic also puts a link to itself on its chapter's page; a named entry needs no chapter.
  bool StartEntry(const std::string& key, bool named) {
    auto gbk = Gbk(key);
    if (!gbk || gbk->empty()) return Fail("a key that has no GBK form");
    auto& list = named ? data_.NamedEntries : data_.Topics;
    if (std::any_of(list.begin(), list.end(), [&](const THelpEntry& e) { return e.Key == *gbk; }))
      return Fail("the key " + key + " a second time");
    if (!named) {
      if (data_.Chapters.empty()) return Fail("a topic outside a chapter");
      THelpChapter& chapter = data_.Chapters.back();
      chapter.Topics.push_back(static_cast<int32_t>(list.size()));
      // The chapter's page is the current entry just long enough for AddItem to append the link
      // there.
      entry_ = &data_.Topics[chapter.Topic];
      if (!AddItem(0, "[[" + key + "]]")) return false;
    }
    list.push_back(THelpEntry{*gbk, {}});
    // Taken after the push, since growing the vector can move its entries and leave an earlier
    // pointer dangling.
    entry_ = &list.back();
    return true;
  }

  // Text with its links in marked-up form: 03 10 words 10 link-number 10.
  bool AddItem(uint8_t kind, const std::string& utf8) {
    if (!entry_) return Fail("text outside a topic");
    std::string marked;
    size_t at = 0;
    while (at < utf8.size()) {
      const size_t open = utf8.find("[[", at);
      // A "[[" that is never closed is no error: the rest of the text, brackets included, is kept
      // as plain text.
      const size_t close = open == std::string::npos ? open : utf8.find("]]", open);
      auto plain = Gbk(utf8.substr(at, (close == std::string::npos ? utf8.size() : open) - at));
      if (!plain) return Fail("text that has no GBK form");
      marked += *plain;
      if (close == std::string::npos) break;
      const std::string link = utf8.substr(open + 2, close - open - 2);
      const size_t bar = link.find('|');
      // "[[see here|Search]]" shows "see here" and leads to Search; "[[Search]]" uses the same
      // text for both.
      auto words = Gbk(bar == std::string::npos ? link : link.substr(0, bar));
      auto key = Gbk(bar == std::string::npos ? link : link.substr(bar + 1));
      if (!words || !key || words->empty() || key->empty()) return Fail("a link that cannot be read");
      data_.LinkKeys.push_back(*key);
      const char boundary = static_cast<char>(kMarkBoundary);
      marked += static_cast<char>(kMarkLink);
      // The number is the key's index in LinkKeys, so the third link of all parsed sources gets 2.
      // Repeated keys are not merged.
      marked += boundary + *words + boundary + std::to_string(data_.LinkKeys.size() - 1) + boundary;
      at = close + 2;
    }
    entry_->Items.push_back(THelpItem{kind, kind == 0 ? kIndentedParagraph : uint8_t{0}, marked, 0});
    return true;
  }

  const std::string& fileName_;
  THelpData& data_;
  std::string& error_;
  THelpEntry* entry_ = nullptr;
  std::string paragraph_;
  int line_ = 0;
};

// A section list: i32 count, then per item u8 kind, u8 style and its data; paragraph sizes are
// whole character units, rounded up.
TBufferStream SectionList(const std::vector<THelpItem>& items) {
  TBufferStream list;
  list.WriteI32(static_cast<int32_t>(items.size()));
  for (const THelpItem& item : items) {
    list.WriteU8(item.Kind);
    list.WriteU8(item.Style);
    if (item.Kind == 0 || item.Kind == 1) {
      list.WriteI32(static_cast<int32_t>(std::ceil(MarkupTextWidth(item.Text, 0, TMarkupUnits{}))));
      list.WriteI32(static_cast<int32_t>(std::ceil(MarkupTextHeight(item.Text))));
      list.WriteString(item.Text);
    } else if (item.Kind == 6) {
      list.WriteI32(item.Lines);
    } else if (item.Kind == 7) {
      list.WriteString(item.Text);
    }
  }
  return list;
}

// Builds the file by appending blocks. The settings size in the header stays 0 until Finish fills
// it in.
class THelpFile {
 public:
  THelpFile() {
    file_.WriteBuffer(kHelpFileHeader, sizeof kHelpFileHeader);
    file_.WriteI32(0);  // the settings block's size, once it is written
  }

  TBlockEntry Block(TBufferStream& payload) {
    TBlockEntry entry{-1, 0};
    // Writing left the payload's position at its end, so it is rewound before its content is
    // copied.
    payload.SetPosition(0);
    WriteContentBlock(file_, &entry, payload);
    return entry;
  }

  // The item lists are written first because the closing list needs their positions. For two
  // entries that list holds 2, both keys, then offset and size of the first and of the second.
  TBlockEntry NamedList(const std::vector<THelpEntry>& entries) {
    std::vector<TBlockEntry> blocks;
    for (const THelpEntry& entry : entries) {
      TBufferStream list = SectionList(entry.Items);
      blocks.push_back(Block(list));
    }
    TBufferStream list;
    list.WriteI32(static_cast<int32_t>(entries.size()));
    for (const THelpEntry& entry : entries) list.WriteString(entry.Key);
    for (const TBlockEntry& block : blocks) {
      list.WriteI32(block.Offset);
      list.WriteI32(block.Size);
    }
    return Block(list);
  }

  TByteList Finish(TBufferStream& settings) {
    // The settings hold the positions of the other blocks, so those must all be written before
    // this call.
    const TBlockEntry entry = Block(settings);
    file_.SetPosition(kHelpSettingsSizeAt);
    file_.WriteI32(entry.Size);
    TByteList bytes(static_cast<size_t>(file_.Size()));
    file_.SetPosition(0);
    file_.ReadBuffer(bytes.data(), file_.Size());
    return bytes;
  }

 private:
  TBufferStream file_;
};

}  // namespace

bool ParseHelpSource(std::string_view utf8, const std::string& fileName, THelpData& data,
                     std::string& error) {
  TSourceReader reader(fileName, data, error);
  int number = 0;
  size_t at = 0;
  // The "<=" gives a text that ends in a newline one more, empty line, and an empty text a single
  // one. On failure, data keeps what was added before the bad line.
  while (at <= utf8.size()) {
    const size_t end = std::min(utf8.find('\n', at), utf8.size());
    if (!reader.Line(utf8.substr(at, end - at), ++number)) return false;
    at = end + 1;
  }
  return reader.EndParagraph();
}

// Links are looked up among the topics and includes among the named entries. The first name not
// found ends the check.
bool CheckHelpReferences(const THelpData& data, std::string& error) {
  auto has = [](const std::vector<THelpEntry>& list, const std::string& key) {
    return std::any_of(list.begin(), list.end(), [&](const THelpEntry& e) { return e.Key == key; });
  };
  for (const std::string& key : data.LinkKeys)
    if (!has(data.Topics, key)) {
      error = "a link to the topic " + platform::GbkToUtf8(key).value_or("?") + " that no file has";
      return false;
    }
  for (const auto* list : {&data.Topics, &data.NamedEntries})
    for (const THelpEntry& entry : *list)
      for (const THelpItem& item : entry.Items)
        if (item.Kind == 7 && !has(data.NamedEntries, item.Text)) {
          error = "an include of " + platform::GbkToUtf8(item.Text).value_or("?") + " that no file has";
          return false;
        }
  return true;
}

// Does not check references itself, so a link to an unknown key would be written as it stands.
TByteList WriteHelpData(const THelpData& data) {
  THelpFile file;
  // Link table: type 2 links name their topic by key.
  TBufferStream links;
  links.WriteI32(static_cast<int32_t>(data.LinkKeys.size()));
  for (const std::string& key : data.LinkKeys) {
    links.WriteU8(2);
    links.WriteString(key);
  }
  // Contents tree, in pre-order.
  TBufferStream contents;
  auto node = [&contents](uint8_t kind, uint8_t level, int32_t topic, const std::string& caption) {
    contents.WriteU8(kind);
    contents.WriteU8(level);
    contents.WriteI32(topic);
    // The length counts GBK bytes, not characters: a caption of four Chinese characters is stored
    // with 8.
    contents.WriteU16(static_cast<uint16_t>(caption.size()));
    contents.WriteBuffer(caption.data(), static_cast<int64_t>(caption.size()));
  };
  node(kRootNode, 0, -1, data.RootCaption);
  for (const THelpChapter& chapter : data.Chapters) {
    node(kChapterNode, 1, chapter.Topic, chapter.Caption);
    for (int32_t topic : chapter.Topics) node(kTopicNode, 2, topic, data.Topics[topic].Key);
  }
  std::array<TBlockEntry, 6> entries;
  // Slots that get no block keep offset -1 and size 0. The position in this array is what
  // identifies a block, so the order is part of the format.
  entries.fill(TBlockEntry{-1, 0});
  entries[0] = file.Block(links);
  entries[1] = file.Block(contents);
  entries[2] = file.NamedList(data.Topics);
  entries[5] = file.NamedList(data.NamedEntries);  // no pictures (3) and no tables (4)

  TBufferStream settings;
  settings.WriteU16(0);  // no self-made characters
  settings.WriteU16(0);
  for (const TBlockEntry& entry : entries) {
    settings.WriteI32(entry.Offset);
    settings.WriteI32(entry.Size);
  }
  settings.WriteString(std::string());  // the settings line: every default
  // The inline marks are stored with their fixed codes.
  for (uint8_t row : kStoredTagRows)
    settings.WriteU8(row >= kFirstInlineTagRow && row <= kLastInlineTagRow ? TagTable[row].Code : 0);
  return file.Finish(settings);
}
