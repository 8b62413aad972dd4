/*
 * Maps byte ranges of files into memory and holds the state of one open data group: its folder,
 * header, lookup tables, glyphs and deletion marks. OpenGroupFile adopts the header of the first
 * file it accepts and holds later files to it, so Clear has to run before the reader turns to
 * another group. The table getters fill an empty slot on demand through the Load routines, which
 * in this class load nothing and return false. The date and key routines share the month and day
 * formats: an empty one drops that part from texts, value ids and keys alike.
 */
#include "dataaccess/DataServer.h"

#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

// The 37 per-item arrays are indexed by row - 1.
constexpr size_t Slot(int item) { return static_cast<size_t>(item - 1); }

// The table is indexed by the row itself, unlike the arrays that go through Slot. There is no
// range check here, so callers test ValidItem first.
TSummaryItemType ItemType(int item) { return SummaryItemTable[item].ItemType; }

}  // namespace

// ---- File mapping -------------------------------------------------------------------------------

TFileMapping::~TFileMapping() { CloseFileMapping(*this); }

// mmap accepts only file offsets that are multiples of the page size. The value is asked for once
// and kept; 4096 stands in when the system gives no answer.
int64_t MappingGranularity() {
  static const int64_t granularity = [] {
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<int64_t>(page) : int64_t{4096};
  }();
  return granularity;
}

// Replaces the current view by one of size bytes from offset; size 0 means up to the end of the
// file. The requested byte lies at View + ViewOffset, not at View. Every failure closes the file
// as well, so the next call opens it afresh.
bool MapFileView(TFileMapping& mapping, int64_t offset, int64_t size) {
  // The file stays open between calls, so moving the view costs no new open. FileSize is taken at
  // this point only: growth of the file is not noticed until the mapping has been closed and
  // opened again.
  if (mapping.Handle < 0) {
    const std::string path = platform::GbkPathToLocal(mapping.FileName);
    mapping.Handle = ::open(path.c_str(), (mapping.Mode == 1 ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    struct stat info {};
    // Directories, pipes and devices are refused because their st_size is no usable limit for the
    // range check below.
    if (mapping.Handle < 0 || ::fstat(mapping.Handle, &info) != 0 || !S_ISREG(info.st_mode)) {
      CloseFileMapping(mapping);
      return false;
    }
    mapping.FileSize = info.st_size;
  }
  // The old view goes before the new range is checked, so pointers into it are dead after this
  // call even when it fails.
  if (mapping.View) {
    ::munmap(mapping.View, static_cast<size_t>(mapping.ViewLength));
    mapping.View = nullptr;
    mapping.ViewLength = 0;
  }
  // For an offset at or past the end this gives zero or less, which the next test refuses; an
  // empty file therefore cannot be mapped.
  if (size == 0) size = mapping.FileSize - offset;
  // A view past the end of the file would fault on first touch: refuse it here.
  if (offset < 0 || size <= 0 || offset > mapping.FileSize || size > mapping.FileSize - offset) {
    CloseFileMapping(mapping);
    return false;
  }
  // The mapping starts at the page boundary below offset. With 4096-byte pages, offset 5000 and
  // size 100 give ViewOffset 904, a mapping from 4096 and a length of 1004.
  mapping.ViewOffset = offset % MappingGranularity();
  const int64_t length = size + mapping.ViewOffset;
  const int protection = mapping.Mode == 1 ? PROT_READ | PROT_WRITE : PROT_READ;
  void* view = ::mmap(nullptr, static_cast<size_t>(length), protection, MAP_SHARED, mapping.Handle,
                      offset - mapping.ViewOffset);
  if (view == MAP_FAILED) {
    CloseFileMapping(mapping);
    return false;
  }
  mapping.View = static_cast<uint8_t*>(view);
  // This is the length with the lead-in bytes included, as munmap needs it, not the size that was
  // asked for.
  mapping.ViewLength = length;
  return true;
}

// May be called on a mapping that is partly open or already closed, since each resource is tested
// first. FileName and Mode stay, so MapFileView can open the same file again.
void CloseFileMapping(TFileMapping& mapping) {
  if (mapping.View) ::munmap(mapping.View, static_cast<size_t>(mapping.ViewLength));
  if (mapping.Handle >= 0) ::close(mapping.Handle);
  mapping.View = nullptr;
  mapping.ViewOffset = 0;
  mapping.ViewLength = 0;
  mapping.Handle = -1;
  mapping.FileSize = 0;
}

// ---- Group formats ------------------------------------------------------------------------------

bool IsGroupNumberFormat(std::string_view format) {
  // The format must hold exactly one integer conversion: "%02d" passes, while "%s", "%d-%d" and a
  // text without a conversion fail. This matters because the format is checked before one number
  // is put into it.
  int numbers = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (++i >= format.size()) return false;
    // "%%" prints a percent sign and takes no argument, so it is not counted.
    if (format[i] == '%') continue;
    if (format[i] == '-' || format[i] == '0') ++i;
    // Reads at most one digit more than allowed, which is enough to tell that there are too many:
    // for "%123d" n reaches 3 and the format is refused. No digits at all is fine, as in "%d".
    auto digits = [&](size_t most) {
      size_t n = 0;
      while (i < format.size() && n <= most && std::isdigit(static_cast<unsigned char>(format[i]))) {
        ++i;
        ++n;
      }
      return n <= most;
    };
    if (!digits(2)) return false;
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (!digits(2)) return false;
    }
    if (i >= format.size() || format[i] != 'd') return false;
    ++numbers;
  }
  return numbers == 1;
}

// ---- TDataServer --------------------------------------------------------------------------------

std::function<void(int32_t groupId, const std::string& folder)> GroupDamageReport;

TDataServer::TDataServer() {
  // -1 means that no header has been adopted yet; OpenGroupFile tests for it.
  Header.GroupId = -1;
  ResetDateFormats();
}

TDataServer::~TDataServer() { FreeTables(); }

// The defaults for a group with full dates, converted to GBK like the other texts held here. Clear
// does not restore them, so this has to be called separately when a group's own formats should no
// longer apply.
void TDataServer::ResetDateFormats() {
  YearFormat = platform::Gbk("%4d年");
  MonthFormat = platform::Gbk("%2d月");
  DayFormat = platform::Gbk("%2d日");
  PageUnit = platform::Gbk("版");
}

// The tree nodes hang on plain pointers, so they have to be freed by hand, here for both Clear and
// the destructor.
void TDataServer::FreeTables() {
  for (auto& list : ValueLists) FreeItemIndexStrings(list);
  for (auto& tree : IndexTrees) FreeTreeNodes(tree);
}

// These loaders leave their tables empty. The getters ignore the result and look at the table
// itself, so a loader takes effect by what it stores.
bool TDataServer::LoadArticleLinks() { return false; }
bool TDataServer::LoadButtonInfos() { return false; }

// Opens no file. The trailing separator is required because FindGroupFile joins folder and name
// without adding one. The cached folder listing is not dropped here but in Clear, which must
// therefore come first when the folder changes.
void TDataServer::Open(const std::string& folder) { Folder = AddPathDelimiter(folder); }

bool TDataServer::LoadValueList(int) { return false; }
bool TDataServer::LoadIndexTree(int) { return false; }
bool TDataServer::LoadNumberArrays(int) { return false; }

int32_t TDataServer::GetRecordCount(TArticleState kind) {
  return kind < ItemKindCount ? RecordCounts[kind] : 0;
}

bool TDataServer::IndexUnreadable(TArticleState) { return false; }

// Reports a folder once, however many reads fail in it. The folder is noted before the callback
// runs, so a further failure during the report does not start a second one. Clear does not reset
// the note.
void TDataServer::NoteDamage() {
  if (damagedFolder_ == Folder) return;
  damagedFolder_ = Folder;
  if (GroupDamageReport) GroupDamageReport(Header.GroupId, Folder);
}

// Accepts whatever header was read. OpenGroupFile asks this before it adopts or compares a header.
bool TDataServer::HeaderOfFormat(const TDataFileHeader&) const { return true; }

// Empties the group's tables and marks; with forgetFolder false the folder is kept so that the
// same group can be read again. Pointers and references handed out by the table getters must not
// be used afterwards.
void TDataServer::Clear(bool forgetFolder) {
  Modified = 0;
  YearKeyWidth = 4;
  MonthKeyWidth = 2;
  NumberKeyWidth = 2;
  if (forgetFolder) Folder.clear();
  ListDirectory.clear();
  MarkItems.clear();
  ArticleLinks.clear();
  ButtonInfos.clear();
  // Lets the next file opened set the header anew; with the old id left in place, files of another
  // group would be measured against the old header.
  Header.GroupId = -1;
  for (auto& mark : PrefixMarks) mark.clear();
  TagCodes.fill(0);
  RecordCounts.fill(0);
  for (auto& deleted : DeletedItems) deleted.clear();
  FreeTables();
  for (auto& arrays : QuantityArrays)
    for (auto& values : arrays) values.clear();
  for (auto& index : valueIndex_) index.clear();
  folderNames_.clear();
  folderListed_ = false;
  fullText_.reset();
  markupUnitsReady_ = false;
}

// Keeps the list sorted by item number and free of repeats, which the binary search here and in
// RestoreItems relies on. With 3 and 9 marked, adding 5 puts it before 9, and adding 9 again
// changes nothing. Modified is set only when an entry is really added.
void TDataServer::DeleteItems(TArticleState kind, const TIntegerList& items) {
  if (kind >= ItemKindCount) return;
  auto& deleted = DeletedItems[kind];
  for (int32_t item : items) {
    auto at = std::lower_bound(deleted.begin(), deleted.end(), item,
                               [](const TDeletedItem& d, int32_t n) { return d.ItemNumber < n; });
    if (at != deleted.end() && at->ItemNumber == item) continue;
    deleted.insert(at, TDeletedItem{item, -1});
    Modified = 1;
  }
}

// The reverse of DeleteItems. Numbers that are not marked are passed over and leave Modified as it
// was.
void TDataServer::RestoreItems(TArticleState kind, const TIntegerList& items) {
  if (kind >= ItemKindCount) return;
  auto& deleted = DeletedItems[kind];
  for (int32_t item : items) {
    auto at = std::lower_bound(deleted.begin(), deleted.end(), item,
                               [](const TDeletedItem& d, int32_t n) { return d.ItemNumber < n; });
    if (at == deleted.end() || at->ItemNumber != item) continue;
    deleted.erase(at);
    Modified = 1;
  }
}

bool TDataServer::HasContent(TArticleState, int32_t, bool) { return false; }

// This and the following content getters empty the result before they return false, so a caller
// that reuses a buffer or image does not go on with what the last item left in it.
bool TDataServer::GetTableData(int32_t, TByteList& data) {
  data.clear();
  return false;
}

bool TDataServer::GetButtonImage(int32_t, QImage& graphic) {
  graphic = QImage();
  return false;
}

bool TDataServer::GetButtonData(int32_t, TByteList& data) {
  data.clear();
  return false;
}

bool TDataServer::GetFormatImage(int32_t, QImage& graphic) {
  graphic = QImage();
  return false;
}

bool TDataServer::GetFormatData(int32_t, TByteList& data) {
  data.clear();
  return false;
}

bool TDataServer::GetPictureImage(int32_t, QImage& graphic) {
  graphic = QImage();
  return false;
}

bool TDataServer::GetPictureData(int32_t, TByteList& data) {
  data.clear();
  return false;
}

bool TDataServer::LoadLinkContent(int32_t, TSectionList& sections) {
  ClearSectionList(sections);
  return false;
}

bool TDataServer::GetThumbnail(TArticleState, int32_t, QImage& graphic) {
  graphic = QImage();
  return false;
}

bool TDataServer::GetThumbnailData(TArticleState, int32_t, TByteList& data) {
  data.clear();
  return false;
}

// ---- Tables -------------------------------------------------------------------------------------

TItemIndexStrings* TDataServer::GetValueList(int item) {
  // Null for a row that keeps no value list (types 4 and 5 do) and for one whose list did not
  // load. In the second case the slot stays empty and the next call tries again. The list still
  // belongs to the reader.
  if (!ValidItem(item)) return nullptr;
  const TSummaryItemType type = ItemType(item);
  if (type != 4 && type != 5) return nullptr;
  if (!ValueLists[Slot(item)]) LoadValueList(item);
  return ValueLists[Slot(item)].get();
}

TIndexTreeNode* TDataServer::GetIndexTree(int item) {
  // Works like GetValueList, for the tree rows of types 1 to 3. The nodes stay with the reader; a
  // caller that wants to own them takes them out with SetIndexTree.
  if (!ValidItem(item)) return nullptr;
  const TSummaryItemType type = ItemType(item);
  if (type < 1 || type > 3) return nullptr;
  if (!IndexTrees[Slot(item)]) LoadIndexTree(item);
  return IndexTrees[Slot(item)];
}

std::array<TIntegerList, ItemKindCount>* TDataServer::GetNumberArrays(int item) {
  // Unlike the other two getters this returns the arrays even when loading brought nothing, so for
  // a row of type 6 the caller has to expect empty lists rather than null.
  if (!ValidItem(item) || ItemType(item) != 6) return nullptr;
  auto& arrays = QuantityArrays[Slot(item)];
  if (std::all_of(arrays.begin(), arrays.end(), [](const TIntegerList& a) { return a.empty(); }))
    LoadNumberArrays(item);
  return &arrays;
}

const std::vector<TArticleLink>& TDataServer::GetArticleLinks() {
  if (ArticleLinks.empty()) LoadArticleLinks();
  return ArticleLinks;
}

const std::vector<TButtonInfo>& TDataServer::GetButtonInfos() {
  if (ButtonInfos.empty()) {
    LoadButtonInfos();
    // The units in MarkupUnits are worked out from the buttons, so they are stale once the buttons
    // have been loaded again.
    markupUnitsReady_ = false;
  }
  return ButtonInfos;
}

std::unique_ptr<TItemIndexStrings> TDataServer::SetValueList(
    int item, std::unique_ptr<TItemIndexStrings> list) {
  // The list comes straight back for an invalid row, so the caller must not take a returned list
  // as proof that there was an older one.
  if (!ValidItem(item)) return list;
  // The index holds positions in the old list, which mean nothing in the new one.
  valueIndex_[Slot(item)].clear();
  std::swap(ValueLists[Slot(item)], list);
  return list;
}

// Swaps the trees and hands the old root to the caller, who then has to free it. For an invalid
// row the caller gets back the root it passed.
TIndexTreeNode* TDataServer::SetIndexTree(int item, TIndexTreeNode* root) {
  if (!ValidItem(item)) return root;
  std::swap(IndexTrees[Slot(item)], root);
  return root;
}

std::string TDataServer::GetListValueName(int item, int32_t valueId) {
  TItemIndexStrings* list = GetValueList(item);
  if (!list) return {};
  auto& index = valueIndex_[Slot(item)];
  // Built at the first lookup, so that later names need no walk through the list. A value is known
  // by the GroupId of its first entry; values without entries have no id and cannot be found.
  if (index.empty()) {
    for (size_t i = 0; i < list->size(); ++i) {
      const auto& items = (*list)[i].Items;
      if (items && items->Count() > 0) index.emplace(items->Items[0].GroupId, i);
    }
  }
  auto found = index.find(valueId);
  // The list can be changed through the pointer that GetValueList gives out, so a stored position
  // may lie past its end.
  if (found == index.end() || found->second >= list->size()) return {};
  return (*list)[found->second].Text;
}

// Reads from the half-width set of 16-byte glyphs, counted from 0; a number outside the set gives
// an empty span. The span points into the set and dies when ReadGlyphSets fills it again.
std::span<const uint8_t> TDataServer::GetDBCGlyph(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= HalfGlyphs.size()) return {};
  return HalfGlyphs[n];
}

// The counterpart for the full-width set, whose glyphs take 32 bytes.
std::span<const uint8_t> TDataServer::GetSBCGlyph(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= FullGlyphs.size()) return {};
  return FullGlyphs[n];
}

// The length decides the set: 32 hex digits are a 16-byte half-width glyph, 64 a 32-byte
// full-width one. Other lengths and bad digits give -1; fullWidth is set even then.
int TDataServer::FindGlyphByBitmap(std::string_view hexBitmap, bool& fullWidth) const {
  fullWidth = hexBitmap.size() == 2 * 32;
  if (hexBitmap.size() != 2 * 16 && !fullWidth) return -1;
  std::vector<uint8_t> bitmap;
  if (!DecodeHexBytes(hexBitmap, bitmap)) return -1;
  return IndexOfBytes(fullWidth ? FullGlyphs : HalfGlyphs, bitmap);
}

const TMarkupUnits& TDataServer::MarkupUnits() {
  if (!markupUnitsReady_) {
    // Must come before the flag is set below: GetButtonInfos may load the buttons and clear the
    // flag on the way. A button's unit is its width over its height, so 48 by 24 gives 2.0, and a
    // height of 0 gives 0.0 instead of a division by zero.
    const auto& buttons = GetButtonInfos();
    markupUnits_.HalfGlyphCount = static_cast<int>(HalfGlyphs.size());
    markupUnits_.FullGlyphCount = static_cast<int>(FullGlyphs.size());
    markupUnits_.ButtonUnits.clear();
    for (const auto& button : buttons)
      markupUnits_.ButtonUnits.push_back(
          button.Height == 0 ? 0.0 : static_cast<double>(button.Width) / button.Height);
    markupUnitsReady_ = true;
  }
  return markupUnits_;
}

std::string TDataServer::GetPrefixMark(char letter) const {
  if (letter < 'A' || letter > 'Y') return {};
  return PrefixMarks[letter - 'A'];
}

// ---- Dates and keys -----------------------------------------------------------------------------

std::string TDataServer::FormatDate(TPackedDate date) const {
  // A packed date keeps the year in bits 0-15, the month in 16-23 and the day in 24-31. 0x050C07D0
  // is year 2000, month 12, day 5, which the default formats turn into "2000年12月 5日". Parts that
  // are 0 are left out.
  const int year = date & 0xFFFF;
  const int month = (date >> 16) & 0xFF;
  const int day = (static_cast<uint32_t>(date) >> 24) & 0xFF;
  std::string text;
  if (year != 0) text = FormatString(YearFormat, {int64_t{year}});
  if (!MonthFormat.empty() && month != 0) text += FormatString(MonthFormat, {int64_t{month}});
  if (!DayFormat.empty() && day != 0) text += FormatString(DayFormat, {int64_t{day}});
  return text;
}

std::string TDataServer::FormatDateValue(TDateValueId id) const {
  // A date value is packed more tightly than TPackedDate: day in bits 0-4, month in 5-9, year in
  // 10-23 and the prefix letter in 24-29, where 1 stands for the first mark and 0 for none.
  const int letter = (id >> 24) & 0x3F;
  std::string text = FormatDate(PackDate((id >> 10) & 0x3FFF, (id >> 5) & 0x1F, id & 0x1F));
  if (letter >= 1 && letter <= PrefixLetterCount) text = PrefixMarks[letter - 1] + text;
  return text;
}

TDateValueId TDataServer::MakeDateValue(TPackedDate date, int32_t other) const {
  const int year = date & 0xFFFF;
  const int month = (date >> 16) & 0xFF;
  const int day = (static_cast<uint32_t>(date) >> 24) & 0xFF;
  // The year takes the high bits of the date part, so ids with the same letter sort by date. 5
  // December 2000 gives 2000 * 1024 + 12 * 32 + 5 = 2048389. Where the group has no day format,
  // the days of a month share one id.
  int32_t value = (year & 0x3FFF) << 10;
  if (!DayFormat.empty() && day != 0) value |= day & 0x1F;
  if (!MonthFormat.empty() && month != 0) value |= (month & 0x1F) << 5;
  // Only the prefix letter is taken from other; its remaining bits would spoil the date.
  value |= other & (0x3F << 24);
  return value;
}

std::string TDataServer::DateToKey(TPackedDate date) const {
  const int year = date & 0xFFFF;
  const int month = (date >> 16) & 0xFF;
  const int day = (static_cast<uint32_t>(date) >> 24) & 0xFF;
  // Blanks from the padded formats become zeros, so keys have fixed widths and sort as text in
  // date order: 5 December 2000 gives "20001205". The year takes four digits here whatever
  // YearKeyWidth says.
  std::string key = FormatReplace("%4d", {int64_t{year}}, ' ', '0');
  if (!MonthFormat.empty() && month != 0) key += FormatReplace("%2d", {int64_t{month}}, ' ', '0');
  if (!DayFormat.empty() && day != 0) key += FormatReplace("%2d", {int64_t{day}}, ' ', '0');
  return key;
}

std::string TDataServer::NumberToKey(TPackedNumber value) const {
  // The number lies in bits 0-23, the prefix letter in 24-29 and the Z flag in bit 30.
  const int32_t number = value & 0xFFFFFF;
  const int letter = (value >> 24) & 0x3F;
  const int z = (value >> 30) & 1;
  // Pads to the width but widens it for a longer number instead of cutting it: 123 at width 2
  // raises the limit from 100 to 1000 and the width to 3.
  auto digits = [number](int width) {
    width = std::max(width, 0);
    int64_t limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    while (limit <= number) {
      limit *= 10;
      ++width;
    }
    return IntToRadix(number, width, '0', 10);
  };
  std::string key;
  if (letter >= 1 && letter <= PrefixLetterCount)
    key = std::string(1, static_cast<char>('A' + letter - 1)) + digits(NumberKeyWidth - z - 1);
  else
    key = digits(NumberKeyWidth - z);
  // The letter and the Z each take one place from NumberKeyWidth. At width 2, number 5 gives "05",
  // with letter 1 "A5", and with the Z flag as well "ZA5", where the digit no longer fits the
  // width.
  if (z) key.insert(key.begin(), 'Z');
  return key;
}

int TDataServer::ReadKeyYear(const std::string& key, int& position) const {
  // Positions count from 1. Zero or less is turned into the end of the key, so nothing is read and
  // the year comes out as 0.
  const size_t at = position > 0 ? static_cast<size_t>(position - 1) : key.size();
  // Gives -1 when the key ends too early or holds something other than a digit, which tells a
  // failure apart from a true 0.
  auto digitsAt = [&](size_t count) {
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
      if (at + i >= key.size() || !std::isdigit(static_cast<unsigned char>(key[at + i]))) return -1;
      value = value * 10 + (key[at + i] - '0');
    }
    return value;
  };
  int year = 0;
  switch (YearKeyWidth) {
    case 1:
      // One character covers 1990 to 2051: '7' is 1997, 'C' is 2002 and 'a' is 2026.
      if (at < key.size()) {
        const char c = key[at];
        if (c >= '0' && c <= '9') year = 1990 + (c - '0');
        else if (c >= 'A' && c <= 'Z') year = 2000 + (c - 'A');
        else if (c >= 'a' && c <= 'z') year = 2026 + (c - 'a');
      }
      break;
    case 2: {
      const int y = digitsAt(2);
      // Two digits mean 1945 to 2044: 45 becomes 1945 and 44 becomes 2044.
      if (y >= 0) year = y + 1900 > 1944 ? y + 1900 : y + 2000;
      break;
    }
    case 4:
      year = std::max(digitsAt(4), 0);
      break;
    default:
      break;
  }
  // Moves on even when the year could not be read, so that the month is still looked for in its
  // own place.
  position += YearKeyWidth;
  return year;
}

// Expects position where ReadKeyYear left it and moves it on by MonthKeyWidth. A month that cannot
// be read gives 0. Two digits are taken as they stand, without a test for 12.
int TDataServer::ReadKeyMonth(const std::string& key, int& position) const {
  const size_t at = position > 0 ? static_cast<size_t>(position - 1) : key.size();
  int month = 0;
  if (MonthKeyWidth == 1 && at < key.size()) {
    const char c = key[at];
    // One character per month: 1 to 9, then A to C in either case for 10 to 12.
    if (c >= '1' && c <= '9') month = c - '0';
    else if (c >= 'A' && c <= 'C') month = 10 + (c - 'A');
    else if (c >= 'a' && c <= 'c') month = 10 + (c - 'a');
  } else if (MonthKeyWidth == 2 && at + 1 < key.size() &&
             std::isdigit(static_cast<unsigned char>(key[at])) &&
             std::isdigit(static_cast<unsigned char>(key[at + 1]))) {
    month = (key[at] - '0') * 10 + (key[at + 1] - '0');
  }
  position += MonthKeyWidth;
  return month;
}

namespace {

// Gives null for null, so GetLastDate can pass on a missing tree unchecked.
TIndexTreeNode* LastSibling(TIndexTreeNode* node) {
  while (node && node->Next) node = node->Next;
  return node;
}

}  // namespace

// Goes down the first branch of tree 3: past a prefix root if there is one, then from year to
// month to day as far as the formats and the nodes reach. The path to that node is the text;
// without a tree it is empty.
std::string TDataServer::GetFirstDate() {
  TIndexTreeNode* node = GetIndexTree(3);
  if (!node) return {};
  const bool prefixRoot = std::any_of(PrefixMarks.begin(), PrefixMarks.end(), [&](const std::string& m) {
    return !m.empty() && m == node->Caption;
  });
  if (prefixRoot && node->FirstChild) node = node->FirstChild;
  if (!MonthFormat.empty() && node->FirstChild) {
    node = node->FirstChild;
    if (!DayFormat.empty() && node->FirstChild) node = node->FirstChild;
  }
  return TreeNodePath(node, false, true);
}

// Mirrors GetFirstDate but takes the last sibling on each level.
std::string TDataServer::GetLastDate() {
  TIndexTreeNode* node = LastSibling(GetIndexTree(3));
  if (!node) return {};
  const bool prefixRoot = std::any_of(PrefixMarks.begin(), PrefixMarks.end(), [&](const std::string& m) {
    return !m.empty() && m == node->Caption;
  });
  // Below a prefix root the years run on as siblings: the last date lies under the last of them.
  if (prefixRoot && node->FirstChild) node = LastSibling(node->FirstChild);
  if (!MonthFormat.empty() && node->FirstChild) {
    node = LastSibling(node->FirstChild);
    if (!DayFormat.empty() && node->FirstChild) node = LastSibling(node->FirstChild);
  }
  return TreeNodePath(node, false, true);
}

// Rewrites the letter of a catalogue value to the one under which this group keeps the same mark.
// If the catalogue's letter 2 has the mark that stands here under 5, the letter becomes 5 and the
// other bits stay. The search runs downwards, so the higher of two equal marks wins; without a
// match the value is unchanged.
int32_t TDataServer::MapPrefixLetter(int32_t value, const TPrefixMarkList& catalogueMarks) const {
  const int letter = (value >> 24) & 0x3F;
  if (letter < 1 || letter > PrefixLetterCount) return value;
  const std::string& mark = catalogueMarks[letter - 1];
  for (int own = PrefixLetterCount; own >= 1; --own) {
    if (PrefixMarks[own - 1] == mark) return (value & ~(0x3F << 24)) | (own << 24);
  }
  return value;
}

// ---- Files and texts ----------------------------------------------------------------------------

std::string TDataServer::FindGroupFile(const std::string& name) {
  if (Folder.empty() || name.empty()) return {};
  const std::string exact = Folder + name;
  std::error_code error;
  if (std::filesystem::is_regular_file(platform::GbkPathToLocal(exact), error)) return exact;
  // A group copied from a disc may carry its file names in another case.
  if (!folderListed_) {
    // Set before the listing, so a folder that cannot be listed is not tried again for each name.
    // Until Clear, files added later are found only under their exact name.
    folderListed_ = true;
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::GbkPathToLocal(Folder), error)) {
      const std::string stored = entry.path().filename().string();
      folderNames_.emplace(UpperAsciiBytes(stored), stored);
    }
  }
  auto found = folderNames_.find(UpperAsciiBytes(name));
  if (found == folderNames_.end()) return {};
  return Folder + found->second;
}

std::unique_ptr<TRecordStream> TDataServer::OpenGroupFile(const std::string& name,
                                                          int32_t recordSize) {
  const std::string path = FindGroupFile(name);
  if (path.empty()) return nullptr;
  try {
    auto stream = std::make_unique<TRecordStream>(path, fmOpenRead, recordSize);
    TDataFileHeader header;
    // The format test comes before the header is adopted, so a file of a foreign format cannot
    // become the measure for the rest of the group.
    if (!ReadFileHeader(*stream, header) || !HeaderOfFormat(header)) return nullptr;
    // The first accepted file sets the header; from then on a file with a differing header counts
    // as missing.
    if (Header.GroupId == -1) {
      Header = header;
      return stream;
    }
    if (!SameFileHeader(Header, header, true)) return nullptr;
    return stream;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The stream holds the two counts, then the 16-byte glyphs, then the 32-byte ones, so the second
// set can be read only after the first has been read whole. If just the second fails, the
// half-width set stays loaded though the result is false.
bool TDataServer::ReadGlyphSets(TStream& stream) {
  markupUnitsReady_ = false;
  uint16_t halfCount = 0, fullCount = 0;
  const bool counts = stream.ReadU16(halfCount) && stream.ReadU16(fullCount);
  auto readSet = [&stream](std::vector<std::vector<uint8_t>>& set, uint16_t count, size_t size) {
    set.clear();
    // Compares the claimed size with what the stream still has before memory is taken: 1000
    // full-width glyphs need 32000 bytes.
    if (static_cast<int64_t>(count) * static_cast<int64_t>(size) > stream.Remaining()) return false;
    set.assign(count, std::vector<uint8_t>(size));
    for (auto& glyph : set) {
      if (!stream.ReadBuffer(glyph.data(), static_cast<int64_t>(size))) {
        set.clear();
        return false;
      }
    }
    return true;
  };
  if (!counts) {
    HalfGlyphs.clear();
    FullGlyphs.clear();
    return false;
  }
  const bool half = readSet(HalfGlyphs, halfCount, 16);
  const bool full = half && readSet(FullGlyphs, fullCount, 32);
  if (!half) FullGlyphs.clear();
  return half && full;
}

std::string TDataServer::MapGroupTags(const std::string& text) const {
  constexpr int kFirstInlineRow = 65;
  constexpr int kLastInlineRow = 80;
  std::array<uint8_t, 0x20> map{};
  // Starting from the identity leaves control bytes without a row in the group as they are.
  for (int byte = 0; byte < 0x20; ++byte) map[byte] = static_cast<uint8_t>(byte);
  std::array<bool, 0x20> mapped{};
  for (int row = kFirstInlineRow; row <= kLastInlineRow; ++row) {
    // If the group stores 3 for row 65, each byte 3 in the text becomes the Code of row 65. When
    // two rows share a byte, the lower row wins.
    const uint8_t own = TagCodes[row];
    // A group without a byte for a row stores 0 there; 0 must not match a 0 in the text.
    if (own == 0 || own >= 0x20 || mapped[own]) continue;
    map[own] = TagTable[row].Code;
    mapped[own] = true;
  }
  std::string result = text;
  for (char& c : result) {
    const auto byte = static_cast<uint8_t>(c);
    // Each byte is looked up once, so a code just written is not mapped again. Both bytes of a
    // two-byte GBK character are 0x40 or above and pass untouched.
    if (byte < 0x20) c = static_cast<char>(map[byte]);
  }
  return result;
}

// The first entry with the key wins; null when there is none. The pointer leads into ListDirectory
// and is no longer valid after Clear.
const TListDirEntry* TDataServer::FindListSection(uint16_t key) const {
  for (const auto& entry : ListDirectory)
    if (entry.Key == key) return &entry;
  return nullptr;
}
