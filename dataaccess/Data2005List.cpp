// The list file LIST.CNT of a 2005 group: its settings block, links, buttons and notes.
#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"

namespace fmt = data2005;

namespace {

bool ReadEntry(TStream& stream, TBlockEntry& entry) {
  return stream.ReadI32(entry.Offset) && stream.ReadI32(entry.Size);
}

}  // namespace

// The settings block (see OpenSettingsBlock): glyph sets; i32 directory count and 10-byte
// entries (u16 key, entry); the settings line; one tag byte per row of the minor version's tag
// order; mark-item strings.
void TData2005::ReadListFile() {
  TBufferStream block;
  if (listFile_ || !OpenSettingsBlock(block)) return;
  ReadGlyphSets(block);
  ReadDirectoryAndSettings(block, GetTagOrder(Minor()), true);
}

// Link table: i32 count, then per link u8 type and by type: 1 u8 kind, string text (minor 7 on),
// i32 item number; 2 u8 kind, string text; 3 the entry of the note's content; else string text.
bool TData2005::LoadArticleLinks() {
  ArticleLinks.clear();
  TBufferStream block;
  if (!ReadListSection(fmt::kLinkTableKey, block)) return false;
  int32_t count = 0;
  constexpr int kSmallestLink = 5;
  if (!block.ReadI32(count) || count < 0 || count > block.Remaining() / kSmallestLink) return false;
  std::vector<TArticleLink> links(static_cast<size_t>(count));
  for (auto& link : links) {
    bool ok = block.ReadU8(link.LinkType);
    switch (ok ? link.LinkType : 0) {
      case fmt::kLinkToItem:
        ok = block.ReadU8(link.LinkKind) &&
             (Minor() < fmt::kMinorLinkText || block.ReadString(link.Text)) &&
             block.ReadI32(link.Target.Offset);
        break;
      case fmt::kLinkByTreePath:
        ok = block.ReadU8(link.LinkKind) && block.ReadString(link.Text);
        break;
      case fmt::kLinkToNote:
        ok = ReadEntry(block, link.Target);
        break;
      default:
        ok = ok && block.ReadString(link.Text);
        break;
    }
    if (!ok) return false;
  }
  ArticleLinks = std::move(links);
  return true;
}

// Button table: i32 count, then 13-byte records: u16 width, u16 height, entry, u8 format code.
bool TData2005::LoadButtonInfos() {
  ButtonInfos.clear();
  TBufferStream block;
  if (!ReadListSection(fmt::kButtonTableKey, block)) return false;
  int32_t count = 0;
  if (!block.ReadI32(count) || count < 0 || count > block.Remaining() / fmt::kButtonInfoSize)
    return false;
  std::vector<TButtonInfo> buttons(static_cast<size_t>(count));
  for (auto& button : buttons)
    if (!block.ReadU16(button.Width) || !block.ReadU16(button.Height) ||
        !ReadEntry(block, button.Block) || !block.ReadU8(button.FormatCode))
      return false;
  ButtonInfos = std::move(buttons);
  return true;
}

bool TData2005::GetButtonData(int32_t n, TByteList& data) {
  data.clear();
  const auto& buttons = GetButtonInfos();
  if (n < 0 || static_cast<size_t>(n) >= buttons.size()) return false;
  TBufferStream block;
  if (!ReadListBlock(buttons[n].Block, block)) return false;
  if (block.Data) data = *block.Data;
  return true;
}

bool TData2005::GetButtonImage(int32_t n, QImage& graphic) {
  graphic = QImage();
  const auto& buttons = GetButtonInfos();
  if (n < 0 || static_cast<size_t>(n) >= buttons.size() || !listFile_) return false;
  try {
    return LoadGraphicBlock(listFile_.get(), buttons[n].Block, buttons[n].FormatCode, graphic);
  } catch (const EZLibError&) {
    graphic = QImage();
    return false;
  }
}

// A note's content: i32 count, then section items. Only note links (type 3) have one; the target
// of an item link is an item number, not a place in the list file.
bool TData2005::LoadLinkContent(int32_t link, TSectionList& sections) {
  ClearSectionList(sections);
  const auto& links = GetArticleLinks();
  if (link < 0 || static_cast<size_t>(link) >= links.size()) return false;
  const TArticleLink& target = links[link];
  if (target.LinkType != fmt::kLinkToNote || target.Target.Offset <= 0) return false;
  TBufferStream block;
  int32_t count = 0;
  if (!ReadListBlock(target.Target, block) || !block.ReadI32(count)) return false;
  TSectionSource source;
  return ReadSectionList(block, count, sections, source);
}
