/*
 * Writes the articles and page images of the selected data groups as tagged text files, with their
 * pictures, tables and page files beside them. TakeSnapshot must come before Run, which works
 * through the groups it recorded, articles before page images because articles add to the page
 * list. The reader, the counters of the current page and the set of pending notes are shared state
 * that the methods below Run rely on. Converting a text may register notes and new glyphs, so
 * notes follow the text that names them and the glyph index is saved at the end. TRevertThread
 * runs the job on a worker.
 */
#include "production/RevertText.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "foundation/Compress.h"
#include "foundation/FileFormats.h"
#include "foundation/GbkIniFile.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "production/PageFileLinks.h"
#include "production/DataMakerInternal.h"
#include "render/OutputFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using platform::Gbk;

namespace {

// Tag rows.
constexpr int kDate = 0, kTotalIssue = 1, kIssue = 2, kPage = 3, kItem = 4, kLeadTitle = 5, kAuthor = 8,
              kCategory = 11, kPageName = 13, kSpecial = 15, kRegion = 19, kAdvertClass = 27,
              kAdvertSize = 23, kColour = 24, kAdvertUnit = 25, kProduct = 26, kArea = 31, kPrologue = 32,
              kBlank = 39, kSubtitle = 44, kTextTable = 50, kTableCaption = 46, kPicture = 51,
              kLineTable = 54, kFormatRegion = 57, kAreaText = 58, kNote = 59, kFile = 60, kCellLine = 61,
              kCell = 64, kHeading = 38;

// The list fields of an article after its authors: (summary item, tag row), in the order they
// are written.
constexpr std::pair<int, int> kArticleLists[] = {{gyLanMu, 12}, {gyBanMing, 13}, {gyZhuanTi, 14}, {gyZhuanKan, 15},
                                                  {gyGuanJC, 22}, {gyTiCai, 16},  {gyRenWu, 17},   {gyJiGou, 18}};

fs::path LocalPath(const std::string& gbk) { return fs::path(platform::GbkPathToLocal(gbk)); }
bool Exists(const std::string& gbk) {
  // The error_code overload does not throw; a path that cannot be examined counts as absent.
  std::error_code error;
  return fs::exists(LocalPath(gbk), error);
}

std::string FolderOf(const std::string& fileName) {
  std::string folder, name;
  SplitGbkPath(fileName, folder, name);
  return folder;
}

std::string NameOf(const std::string& fileName) {
  std::string folder, name;
  SplitGbkPath(fileName, folder, name);
  return name;
}

std::string Digits2(int64_t value) { return FormatReplace("%2d", {value}, ' ', '0'); }

std::string Rectangle(const int32_t (&v)[4]) {
  return FormatString("%d,%d,%d,%d", {int64_t{v[0]}, int64_t{v[1]}, int64_t{v[2]}, int64_t{v[3]}});
}

// The placement of a picture or table: 0 right, 1 centre, 2 left; anything else is centred.
int Placement(uint8_t style) {
  // The top bit is ignored: 0x82 gives 2, while 5 gives 1. The result is added to the first
  // picture or table row to choose among three neighbouring tags.
  const int a = style & 0x7F;
  return a <= 2 ? a : 1;
}

}  // namespace

void TRevertJob::SetKindPath(int kind, const std::string& path) {
  // The delimiter is added here because TaggedFileName appends the year folder directly. A kind
  // outside the range is ignored.
  if (kind >= 0 && kind < ItemKindCount) kindPaths_[size_t(kind)] = AddPathDelimiter(path);
}

void TRevertJob::SetListPath(const std::string& path) { listPath_ = AddPathDelimiter(path); }

void TRevertJob::AddMessage(const std::string& text) {
  if (Hooks.Message) Hooks.Message(text);
}

void TRevertJob::FileCreated() {
  if (Hooks.FileCreated) Hooks.FileCreated();
}

// At most about a hundred reports per run.
void TRevertJob::Advance() {
  ++position_;
  if (!Hooks.Progress) return;
  // With 1000 items every tenth is reported. Below 100 the step would be zero, so the first test
  // also guards the remainder against a division by zero.
  if (maximum_ < 100 || position_ % (maximum_ / 100) == 0) Hooks.Progress(maximum_, position_);
}

// ---- The run ---------------------------------------------------------------------------------------

void TRevertJob::TakeSnapshot() {
  // Copies what the run needs from the installed groups and the catalogue trees. Run looks groups
  // up in groups_ and WriteTreeFiles takes its text from treeFiles_, so neither goes back to those
  // sources.
  groups_.clear();
  for (const TDataGroupInfo& group : InstalledGroups.Items) groups_.emplace(group.Header.GroupId, GroupSourceOf(group));
  treeFiles_.clear();
  for (int row = 1; row <= IndexedItemCount; ++row) {
    const TSummaryItemType type = SummaryItemTable[size_t(row)].ItemType;
    if (type != sitTree && type != sitCodedTree) continue;
    // Creates the entry even when the tree has no nodes. A node at level 1 with caption X becomes
    // "1", two blanks, then "X".
    std::string& text = treeFiles_[row];
    for (const TIndexTreeNode* node = CatalogueTreeOf(row); node; node = NextTreeNode(node))
      text += FormatString("%X", {int64_t{node->Level}}) + std::string(size_t(node->Level) * 2, ' ') + node->Caption +
              "\r\n";
  }
}

void TRevertJob::Run() {
  position_ = 0;
  areaFiles_.clear();
  // The tags have to be in place before the first text is converted, since their strings go
  // straight into the output.
  LoadTagTable();
  maximum_ = WorkList.Totals[asArticle] + WorkList.Totals[asFormat];
  const QString work = WorkFolder.empty() ? QDir::tempPath() : platform::ToQString(WorkFolder);
  // The temporary folder lives as long as this call and is removed with its contents on return. If
  // it cannot be made, pageFolder_ stays empty and CopyPageFile does nothing.
  QTemporaryDir pages(QDir(work).filePath("REVERT-XXXXXX"));
  pageFolder_ = pages.isValid() ? AddPathDelimiter(platform::FromQString(pages.path())) : std::string();
  // Items and GroupIds run in parallel, entry i of one belonging to entry i of the other; the
  // shorter list ends the loop.
  for (size_t i = 0; i < WorkList.Items.size() && i < WorkList.GroupIds.size(); ++i) {
    if (Cancelled()) break;
    const int32_t id = WorkList.GroupIds[i];
    const auto source = groups_.find(id);
    if (source == groups_.end()) continue;
    SetCurrentGroupFrom(source->second);
    TDataServer* reader = CurrentDataServer();
    // Making a group current need not yield its reader, so the identifier is compared before
    // anything is written under that group's name.
    if (!reader || reader->GetGroupHeader().GroupId != id) continue;
    TItemIndex& entry = WorkList.Items[i];
    reader_ = reader;
    entry_ = &entry;
    // Article numbers have meaning within one group, so the remembered names may not pass to the
    // next.
    articleNames_.clear();
    RevertGroup(entry);
  }
  // Groups that were skipped never advanced the count; this brings the display to its end in any
  // case.
  position_ = maximum_;
  if (Hooks.Progress) Hooks.Progress(maximum_, position_);
  if (!Cancelled()) WriteTagFiles();
}

void TRevertJob::RevertGroup(TItemIndex& entry) {
  // No page number is expected to equal -1, so the first article of the group starts the page
  // counters afresh.
  page_ = -1;
  const TIntegerList articles = entry.Kinds[asArticle];
  for (int32_t n : articles) {
    if (Cancelled()) return;
    RevertArticle(n);
    Advance();
  }
  page_ = -1;
  // The articles may have added page images to the list.
  for (size_t i = 0; i < entry.Kinds[asFormat].size(); ++i) {
    if (Cancelled()) return;
    RevertPageImage(entry.Kinds[asFormat][i]);
    Advance();
  }
}

// The tags start as built in; a tag configuration left by an earlier run (and perhaps edited
// since) overrides them, and its self-made character index is continued.
void TRevertJob::LoadTagTable() {
  glyphs_.Clear();
  tags_ = DefaultRevertTags();
  TGbkIniFile ini;
  if (Exists(TagIniPath) && ini.LoadFromFile(TagIniPath)) {
    // The tag's present line is the default, so a key absent from the configuration parses back to
    // the same tag.
    for (TMarkItemInfo& tag : tags_)
      ParseTagIniValue(ini.ReadString(TagSectionName(tag.TagClass), tag.Name, TagIniValue(tag)), tag);
  }
  // A missing index or bitmap file is the normal state of a first run and passes without a
  // message. A pair that fails to load is reported, and the index then starts empty.
  if (!GlyphIndexPath.empty() && Exists(GlyphIndexPath) && Exists(TGlyphIndex::BitmapFileName(GlyphIndexPath)) &&
      !glyphs_.Load(GlyphIndexPath))
    AddMessage(Gbk("读取字体信息文件错误:") + GlyphIndexPath);
}

// ---- Names -----------------------------------------------------------------------------------------

std::string TRevertJob::TaggedFileName(int kind, TPackedDate date, int32_t sub, int32_t running,
                                       int32_t page) const {
  // The year fills the low 16 bits, the month the next eight and the day the top eight: 0x050307D0
  // is 5 March 2000. The unsigned cast keeps the shift for the day from spreading a sign bit.
  const int year = date & 0xFFFF, month = (date >> 16) & 0xFF, day = (uint32_t(date) >> 24) & 0xFF;
  std::string name = kind >= 0 && kind < ItemKindCount ? kindPaths_[size_t(kind)] : std::string();
  const std::string yearText = FormatReplace("%4d", {int64_t{year}}, ' ', '0');
  name += yearText + "/";
  // That date gives the folders "2000/200003/20000305/" when the group has both month and day
  // formats. A day folder is made only inside a month folder, and a zero month or day adds none.
  const bool months = reader_ && !reader_->MonthFormat.empty() && month != 0;
  if (months) name += yearText + Digits2(month) + "/";
  if (months && !reader_->DayFormat.empty() && day != 0) name += yearText + Digits2(month) + Digits2(day) + "/";
  if (reader_) name += reader_->DateToKey(date) + reader_->NumberToKey(page);
  // A negative running number is left out, as for page images, whose names end with the page key.
  if (running >= 0) name += Digits2(running);
  // Picture 3 adds ".T03" and line table 3 adds ".B03".
  if ((kind == RevertPictureFolder || kind == RevertTableFolder) && sub >= 0)
    name += std::string(".") + (kind == RevertPictureFolder ? "T" : "B") + Digits2(sub);
  return name;
}

std::string TRevertJob::TaggedArticleName(int32_t n) {
  const auto known = articleNames_.find(n);
  if (known != articleNames_.end()) return known->second;
  TArticleIndex index;
  TTitleSections titles;
  std::string name;
  // Kind -1 adds no base folder, and NameOf strips the date folders, so that links carry a bare
  // name.
  if (reader_ && reader_->ReadArticleIndex(n, index, titles))
    name = NameOf(TaggedFileName(-1, index.RiQi, -1, index.TiaoHao, index.BanHao.empty() ? 0 : index.BanHao[0]));
  // An article that cannot be read is remembered with an empty name, which saves reading it again
  // for each link to it.
  articleNames_.emplace(n, name);
  return name;
}

// ---- Lines -----------------------------------------------------------------------------------------

std::string TRevertJob::Tagged(int row, const std::string& value) const {
  return tags_[size_t(row)].OpenTag + value + tags_[size_t(row)].CloseTag;
}

void TRevertJob::AddTagged(TLines& lines, int row, const std::string& value) const {
  lines.push_back(Tagged(row, value));
}

std::string TRevertJob::RevertText(const std::string& text) {
  // Conversion has side effects through these hooks: GlyphName may add to the glyph index and
  // LinkTarget may queue a note. Text that will not be written should therefore not be converted.
  const TRevertTextHooks hooks{[this](int32_t n) { return GlyphName(n); },
                               [this](int32_t n) { return LinkTarget(n); }};
  return RevertMarkup(text, tags_, hooks);
}

std::string TRevertJob::GlyphName(int32_t n) {
  // Numbers run through the half-width characters first and then the full-width ones: with 10
  // half-width characters, number 12 is full-width character 2. Callers pass no negative number.
  const auto half = int32_t(reader_->HalfGlyphs.size());
  if (n < half) return glyphs_.NameOfHalfWidth(reader_->GetDBCGlyph(n));
  if (n - half < int32_t(reader_->FullGlyphs.size())) return glyphs_.NameOfFullWidth(reader_->GetSBCGlyph(n - half));
  return {};
}

std::string TRevertJob::LinkTarget(int32_t n) {
  const auto& links = reader_->GetArticleLinks();
  // The number comes from the text itself and may lie outside the link list.
  if (n < 0 || size_t(n) >= links.size()) return {};
  const TArticleLink& link = links[size_t(n)];
  switch (link.LinkType) {
    case 1: return "#" + TaggedArticleName(link.Target.Offset);
    case 2: return "#" + link.Text;
    case 3:
      // Queues the note for RevertNotes, which heads it with the same label: entry 7 is linked as
      // "&NOTE7" and written under "NOTE7".
      notes_.insert(n);
      return "&NOTE" + std::to_string(n);
    case 4: return "$" + link.Text;
    case 5: return "@" + link.Text;
    default: return {};
  }
}

std::string TRevertJob::ListValueText(int item, const TIntegerList& ids, int row) {
  std::string joined;
  // A flag and not the loop position decides on the separator, because identifiers without a name
  // are skipped and must not leave a separator behind.
  bool first = true;
  for (int32_t id : ids) {
    const std::string name = reader_->GetListValueName(item, id);
    if (name.empty()) continue;
    if (!first) joined += tags_[size_t(row)].Extra;
    joined += name;
    first = false;
  }
  // The names are converted after joining, so the separators pass through the conversion with
  // them.
  return RevertText(joined);
}

std::string TRevertJob::PageKeys(const TIntegerList& pages) const {
  std::string keys;
  for (size_t i = 0; i < pages.size(); ++i) keys += (i ? "," : "") + reader_->NumberToKey(pages[i]);
  return keys;
}

// ---- Files -----------------------------------------------------------------------------------------

bool TRevertJob::MakeFolder(const std::string& fileName) {
  const std::string folder = FolderOf(fileName);
  std::error_code error;
  fs::create_directories(LocalPath(folder), error);
  // create_directories also returns false when the folder exists already, so the outcome is judged
  // by whether the folder is there.
  if (fs::is_directory(LocalPath(folder), error)) return true;
  AddMessage(Gbk("创建目标路径错误:") + folder);
  return false;
}

// Every file is replaced whole: a stop or a full disk never leaves one cut short.
bool TRevertJob::SaveBytes(const std::string& fileName, const std::string& bytes) {
  // Both kinds of failure are reported on the way, which is why most callers ignore the result. A
  // file is counted only once it has been saved.
  if (!MakeFolder(fileName)) return false;
  if (!platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(fileName)),
                                    QByteArrayView(bytes.data(), qsizetype(bytes.size())))) {
    AddMessage(Gbk("保存文件错误:") + fileName);
    return false;
  }
  FileCreated();
  return true;
}

bool TRevertJob::SaveLines(const std::string& fileName, const TLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return SaveBytes(fileName, text);
}

std::string TRevertJob::PictureExtension(uint8_t formatCode) const {
  // An unknown code gives an empty extension, which callers take as a sign not to write the stored
  // data.
  const TFileFormatInfo* format = FileFormats().FindByCode(formatCode);
  return format ? format->Extension : std::string();
}

// ---- Articles --------------------------------------------------------------------------------------

void TRevertJob::RevertArticle(int32_t n) {
  TArticleIndex index;
  TTitleSections titles;
  if (!reader_->ReadArticleIndex(n, index, titles)) return;
  int32_t position = 0;
  // The page images an article refers to join the group's list in sorted order. The maximum rises
  // just for those not yet in it, so that progress still ends at the full count.
  for (int32_t page : index.RelatedFormats)
    if (InsertSortedUnique(entry_->Kinds[asFormat], page, position)) ++maximum_;

  const int32_t page = index.BanHao.empty() ? 0 : index.BanHao[0];
  // Picture, table and article numbers start again when the page changes; they are told apart by
  // the page key in the file name.
  if (page != page_) {
    pictures_ = tables_ = running_ = 0;
    page_ = page;
  }
  // Keeps the numbers rising along a page: after 3 an article numbered 5 takes 5, while after 5
  // one numbered 0 or 4 takes 6. Two successive articles of a page thus never share a file name.
  running_ = index.TiaoHao > running_ ? int32_t(index.TiaoHao) : running_ + 1;
  const std::string name = TaggedFileName(RevertTextFolder, index.RiQi, -1, running_, page);
  const std::string folder = FolderOf(name);
  // Notes belong to the article or page image whose links named them, so both sets start empty
  // here.
  notes_.clear();
  notesDone_.clear();

  TLines lines;
  if (index.QiHao > 0) AddTagged(lines, kIssue, std::to_string(index.QiHao));
  if (index.ZQiHao > 0) AddTagged(lines, kTotalIssue, std::to_string(index.ZQiHao));
  AddTagged(lines, kDate, reader_->DateToKey(index.RiQi));
  if (!index.BanHao.empty()) AddTagged(lines, kPage, PageKeys(index.BanHao));
  if (index.TiaoHao != 0) AddTagged(lines, kItem, std::to_string(index.TiaoHao));
  for (int t = 0; t < 3; ++t)
    for (const TParagraphSection& paragraph : titles[size_t(t)])
      if (!paragraph.Text.empty()) AddTagged(lines, kLeadTitle + t, RevertText(paragraph.Text));
  // A field whose identifiers yield no name gets no line, which avoids empty tag pairs.
  const auto addList = [&](int item, const TIntegerList& ids, int row) {
    const std::string value = ListValueText(item, ids, row);
    if (!value.empty()) AddTagged(lines, row, value);
  };
  addList(gyZuoZhe, index.ZuoZhe, kAuthor);
  for (const auto& [row, text] : {std::pair<int, const std::string*>{kRegion, &index.DiQu}, {kCategory, &index.FenLei}})
    if (!text->empty()) AddTagged(lines, row, RevertText(*text));
  for (const auto& [item, row] : kArticleLists) {
    const TIntegerList* ids = item == gyLanMu     ? &index.LanMu
                              : item == gyBanMing  ? &index.BanMing
                              : item == gyZhuanTi  ? &index.ZhuanTi
                              : item == gyZhuanKan ? &index.ZhuanKan
                              : item == gyGuanJC   ? &index.GuanJC
                              : item == gyTiCai    ? &index.TiCai
                              : item == gyRenWu    ? &index.RenWu
                                                  : &index.JiGou;
    addList(item, *ids, row);
  }
  TAdvertIndex advert;
  TTitleSections advertTitles;
  // The fields of a related advertisement are written into the article's own header, and left out
  // if its index cannot be read.
  if (index.RelatedAdvert >= 0 && reader_->ReadAdvertIndex(index.RelatedAdvert, advert, advertTitles)) {
    if (!advert.GGFenLei.empty()) AddTagged(lines, kAdvertClass, RevertText(advert.GGFenLei));
    for (const auto& [item, id, row] : {std::tuple{gyDaXiao, advert.DaXiao, kAdvertSize}, {gySeCai, advert.SeCai, kColour}})
      if (id >= 0) addList(item, {id}, row);
    addList(gyDanWei, advert.DanWei, kAdvertUnit);
    addList(gyChanPin, advert.ChanPin, kProduct);
  }

  TContentSections content;
  reader_->LoadArticleContent(n, content, nullptr);
  // The three parts take three successive rows from kPrologue on. An empty part leaves no tags.
  for (int s = 0; s < 3; ++s) {
    if (content[size_t(s)].empty()) continue;
    lines.push_back(tags_[size_t(kPrologue + s)].OpenTag);
    RevertSections(content[size_t(s)], folder, lines);
    lines.push_back(tags_[size_t(kPrologue + s)].CloseTag);
  }
  // Has to follow the titles, fields and content, whose conversion fills the set of notes.
  RevertNotes(folder, lines);
  for (TSectionList& list : content) ClearSectionList(list);
  if (!lines.empty()) SaveLines(name + ".TXT", lines);
}

void TRevertJob::RevertSections(const TSectionList& sections, const std::string& folder, TLines& lines) {
  for (const TSectionItem& item : sections) RevertParagraph(item, folder, lines);
}

void TRevertJob::RevertParagraph(const TSectionItem& item, const std::string& folder, TLines& lines) {
  const uint8_t s = item.Style;
  switch (item.Kind) {
    case skParagraph:
      // The style bounds here and below keep the row sums inside the block's own tags: subtitle
      // styles 0 to 5 give rows 44 to 49, heading styles 2 to 5 give rows 40 to 43. Other styles
      // are dropped.
      if (const auto* paragraph = item.Record<TParagraphSection>(); paragraph && s < 4 && !paragraph->Text.empty())
        lines.push_back("    " + RevertText(paragraph->Text));
      break;
    case skSubtitle:
      if (const auto* paragraph = item.Record<TParagraphSection>(); paragraph && s < 6 && !paragraph->Text.empty())
        AddTagged(lines, kSubtitle + s, RevertText(paragraph->Text));
      break;
    case skTextTable:
      RevertTextTable(item, lines);
      break;
    case skPicture:
      RevertPicture(item, lines);
      break;
    case skLineTable:
      RevertLineTable(item, lines);
      break;
    case skCatalog:
      if (const auto* heading = item.Record<TCatalogSection>();
          heading && s >= 2 && s <= 5 && !heading->Paragraph.Text.empty())
        AddTagged(lines, kHeading + s, RevertText(heading->Paragraph.Text));
      break;
    case skBlankLines:
      // The count is written with one decimal: three blank lines give "3.0".
      AddTagged(lines, kBlank, std::to_string(item.BlankLines()) + ".0");
      break;
    case skFormat:
      RevertRegion(item, folder, lines);
      break;
    default:
      break;
  }
}

void TRevertJob::RevertTextTable(const TSectionItem& item, TLines& lines) {
  const auto* table = item.Record<TTextTableSection>();
  if (!table) return;
  lines.push_back(tags_[kTextTable].OpenTag + std::to_string(item.Style));
  for (const TParagraphSection& caption : table->Caption.Paragraphs)
    if (!caption.Text.empty()) AddTagged(lines, kTableCaption, RevertText(caption.Text));
  size_t rows = 0;
  // The table is stored by columns but written by rows, so the longest column sets the number of
  // rows.
  for (const TTableColumInfo& column : table->Columns) rows = std::max(rows, column.Cells.size());
  for (size_t r = 0; r < rows; ++r) {
    std::string line;
    bool any = false;
    for (size_t c = 0; c < table->Columns.size(); ++c) {
      // The separator is written before the test for a short column, so that later cells keep
      // their place: a row lacking its second cell is "a", two separators, "c".
      if (c > 0) line += tags_[kCell].OpenTag;
      const auto& cells = table->Columns[c].Cells;
      if (r >= cells.size()) continue;
      for (size_t p = 0; p < cells[r].Paragraphs.size(); ++p) {
        if (p > 0) line += tags_[kCellLine].OpenTag;
        line += RevertText(cells[r].Paragraphs[p].Text);
        any = any || !cells[r].Paragraphs[p].Text.empty();
      }
    }
    // A row whose cells are all empty is left out, even though its line holds separators.
    if (any) lines.push_back(line);
  }
  lines.push_back(tags_[kTextTable].CloseTag);
}

// What a picture or a table written to the file `name` carries before its data: its page, its
// file, its authors and its caption.
void TRevertJob::RevertCaptioned(const TIntegerList& pages, const TIntegerList& authorIds, const TSectionList& caption,
                                 const std::string& name, TLines& lines) {
  if (!pages.empty()) AddTagged(lines, kPage, PageKeys(pages));
  AddTagged(lines, kFile, NameOf(name));
  const std::string authors = ListValueText(gyZuoZhe, authorIds, kAuthor);
  if (!authors.empty()) AddTagged(lines, kAuthor, authors);
  // The folder of the picture or table file is passed on, so that files named inside the caption
  // land beside it.
  RevertSections(caption, FolderOf(name), lines);
}

void TRevertJob::RevertPicture(const TSectionItem& item, TLines& lines) {
  const int row = kPicture + Placement(item.Style);
  // The tag pair is written whether or not the picture can be read, so the output stays balanced.
  lines.push_back(tags_[size_t(row)].OpenTag);
  TPictureIndex index;
  TTitleSections titles;
  TSectionList caption;
  const auto* picture = item.Record<TPictureSection>();
  if (picture && reader_->ReadPictureIndex(picture->PictureNo, index, titles, &caption)) {
    // Counted only after the index has been read, so an unreadable picture uses up no number.
    ++pictures_;
    const std::string name = TaggedFileName(RevertPictureFolder, index.RiQi, pictures_, running_, page_);
    RevertCaptioned(index.BanHao, index.ZuoZhe, caption, name, lines);
    TByteList data;
    const std::string extension = PictureExtension(index.FormatCode);
    // The caption lines stay even when there is no data to save; the file tag holds the name
    // without this extension.
    if (!extension.empty() && reader_->GetPictureData(picture->PictureNo, data) && !data.empty())
      SaveBytes(name + "." + extension, std::string(data.begin(), data.end()));
    ClearSectionList(caption);
  }
  lines.push_back(tags_[size_t(row)].CloseTag);
}

void TRevertJob::RevertLineTable(const TSectionItem& item, TLines& lines) {
  const int row = kLineTable + Placement(item.Style);
  lines.push_back(tags_[size_t(row)].OpenTag);
  TTableIndex index;
  TTitleSections titles;
  TSectionList caption;
  const auto* table = item.Record<TLineTableSection>();
  if (table && reader_->ReadTableIndex(table->TableNo, index, titles, &caption)) {
    ++tables_;
    const std::string name = TaggedFileName(RevertTableFolder, index.RiQi, tables_, running_, page_);
    RevertCaptioned(index.BanHao, index.ZuoZhe, caption, name, lines);
    TByteList data;
    // Line table data goes under the name as it stands, since the ".B" part already serves as its
    // extension.
    if (reader_->GetTableData(table->TableNo, data) && !data.empty())
      SaveBytes(name, std::string(data.begin(), data.end()));
    ClearSectionList(caption);
  }
  lines.push_back(tags_[size_t(row)].CloseTag);
}

// A page region's file goes beside the text that names it; its area text goes into a file of its
// own that no file of another region is replaced by. A file of the folder that holds the same text
// is one an earlier run wrote for this region, and is taken again, so that a run into the same
// folder once more gives the same files.
void TRevertJob::RevertRegion(const TSectionItem& item, const std::string& folder, TLines& lines) {
  const auto* region = item.Record<TFormatSection>();
  if (!region) return;
  lines.push_back(tags_[kFormatRegion].OpenTag);
  const std::string name = BareFileName(region->FileName);
  if (!name.empty()) {
    const std::string source = AddPathDelimiter(WorkFolder) + name;
    // A file already lying beside the text is kept and not copied again. The name is tagged even
    // when there is nothing to copy.
    if (!Exists(folder + name) && !WorkFolder.empty() && Exists(source)) {
      QFile file(QString::fromStdString(platform::GbkPathToLocal(source)));
      if (file.open(QIODevice::ReadOnly)) SaveBytes(folder + name, file.readAll().toStdString());
    }
    AddTagged(lines, kFile, name);
  }
  if (!region->Text.empty()) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    for (int n = 0; n < 100000; ++n) {
      const std::string areaFile = stem + std::to_string(n) + ".PNF";
      // A name used earlier in this run is passed over even if the text is the same, so that each
      // region has its own file. If page0.PNF holds another text and page1.PNF was used in this
      // run, the choice is page2.PNF.
      if (areaFiles_.count(folder + areaFile)) continue;
      if (Exists(folder + areaFile) && !OutputFileHolds(folder + areaFile, region->Text)) continue;
      // The name is taken before the save, so a failed save does not hand it to a later region;
      // the area text line is then left out.
      areaFiles_.insert(folder + areaFile);
      if (SaveBytes(folder + areaFile, region->Text)) AddTagged(lines, kAreaText, areaFile);
      break;
    }
  }
  const int32_t values[4] = {region->Region[0], region->Region[1], region->Region[2], region->Region[3]};
  AddTagged(lines, kArea, Rectangle(values));
  // The region's content is written inside its tags, and may lead back here for a region within
  // it.
  RevertSections(region->Sections, folder, lines);
  lines.push_back(tags_[kFormatRegion].CloseTag);
}

// The notes that the item's links named, in ascending order; a note may name further notes.
void TRevertJob::RevertNotes(const std::string& folder, TLines& lines) {
  while (true) {
    // The search starts over after each note because writing one may queue others, also with lower
    // numbers.
    auto next = std::find_if(notes_.begin(), notes_.end(), [this](int32_t n) { return !notesDone_.count(n); });
    if (next == notes_.end()) return;
    const int32_t n = *next;
    // Marked before its content is converted, so that notes linking to themselves or to one
    // another are written once and the loop ends. If note 3 names 1 and 3, the order is 3, then 1.
    notesDone_.insert(n);
    lines.push_back(tags_[kNote].OpenTag + "NOTE" + std::to_string(n));
    TSectionList content;
    reader_->LoadLinkContent(n, content);
    RevertSections(content, folder, lines);
    ClearSectionList(content);
    lines.push_back(tags_[kNote].CloseTag);
  }
}

// ---- Page images -----------------------------------------------------------------------------------

void TRevertJob::RevertPageImage(int32_t n) {
  TFormatIndex index;
  if (!reader_->ReadFormatIndex(n, index)) return;
  const int32_t page = index.BanHao.empty() ? 0 : index.BanHao[0];
  const std::string name = TaggedFileName(RevertPageFolder, index.RiQi, -1, -1, page);
  // Works on the page file alone; the list, the name text and the picture below are written even
  // if no page file can be had.
  CopyPageFile(n, name);
  notes_.clear();
  notesDone_.clear();

  TLines lines;
  if (index.QiHao > 0) AddTagged(lines, kIssue, std::to_string(index.QiHao));
  if (index.ZQiHao > 0) AddTagged(lines, kTotalIssue, std::to_string(index.ZQiHao));
  AddTagged(lines, kDate, reader_->DateToKey(index.RiQi));
  if (!index.BanHao.empty()) AddTagged(lines, kPage, PageKeys(index.BanHao));
  for (const auto& [item, ids, row] : {std::tuple{gyBanMing, &index.BanMing, kPageName},
                                       std::tuple{gyZhuanKan, &index.ZhuanKan, kSpecial}}) {
    const std::string value = ListValueText(item, *ids, row);
    if (!value.empty()) AddTagged(lines, row, value);
  }
  if (index.SeCai >= 0) {
    const std::string colour = ListValueText(gySeCai, {index.SeCai}, kColour);
    if (!colour.empty()) AddTagged(lines, kColour, colour);
  }
  const TIntegerList& articles = entry_->Kinds[asArticle];
  for (const TArticleRect& area : index.Areas) {
    const int32_t values[4] = {area.Left, area.Top, area.Right, area.Bottom};
    std::string value = Rectangle(values);
    // The search needs the article list in ascending order. An article outside this run has no
    // text file to name, so its area is written as the four numbers alone.
    if (std::binary_search(articles.begin(), articles.end(), area.ArticleNo))
      value += "," + TaggedArticleName(area.ArticleNo);
    AddTagged(lines, kArea, value);
  }
  RevertNotes(FolderOf(name), lines);
  if (!lines.empty()) SaveLines(name + ".LST", lines);
  if (!index.Name.empty()) SaveBytes(name + ".TXT", index.Name);

  TByteList data;
  std::string extension = PictureExtension(index.PictureFormat);
  // The stored picture is preferred and written unchanged. A thumbnail is drawn only when there is
  // no data or no known extension for it.
  if (!extension.empty() && reader_->GetFormatData(n, data) && !data.empty()) {
    SaveBytes(name + "." + extension, std::string(data.begin(), data.end()));
    return;
  }
  QImage thumbnail;
  if (!reader_->MakeThumbnail(asFormat, n, thumbnail) || thumbnail.isNull()) return;
  const TFileFormatInfo* format = FileFormats().FindByCode(index.PictureFormat);
  const char* writer = format ? QImageFormatOf(format->GraphicClass) : nullptr;
  // When no image writer is known for the format, the extension changes along with the writer, so
  // that name and content agree.
  if (!writer) {
    writer = "PNG";
    extension = "png";
  }
  QByteArray bytes;
  // Encoded in memory first, so that the image is saved whole through SaveBytes and a failed
  // encoding leaves no file.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (thumbnail.save(&buffer, writer)) SaveBytes(name + "." + extension, bytes.toStdString());
}

// The page file's article links are renamed in place to the articles' text files; a name that
// does not fit where the number stood leaves that link as it was and is reported.
void TRevertJob::CopyPageFile(int32_t n, const std::string& name) {
  if (pageFolder_.empty()) return;
  std::string exported;
  // Exports into the temporary folder under the page's number. The export reports the name it
  // used, and an empty one means there is nothing to copy.
  reader_->ExportFormatFile(n, nullptr, pageFolder_ + std::to_string(n), exported);
  if (exported.empty()) return;
  const std::string source = pageFolder_ + exported + ".PDF";
  if (!Exists(source)) return;
  TPageLinkReport report;
  // The links are renamed in the temporary file, before it is copied to its final place. The copy
  // is made whatever this step returns.
  if (RenamePageFileLinks(source, [this](int32_t article) { return TaggedArticleName(article); }, report) &&
      report.TooLong > 0)
    AddMessage(Gbk("版面文件中有") + std::to_string(report.TooLong) + Gbk("处文章链接容不下文章文件名，保留原样:") +
               name + ".PDF");
  QFile file(QString::fromStdString(platform::GbkPathToLocal(source)));
  if (file.open(QIODevice::ReadOnly)) SaveBytes(name + ".PDF", file.readAll().toStdString());
  file.close();
  // Removed page by page, so that the temporary folder does not grow to hold all the page files of
  // the run.
  file.remove();
}

// ---- The files of the end --------------------------------------------------------------------------

void TRevertJob::WriteTagFiles() {
  // Without any self-made characters no index is written, and an existing one is left alone.
  if (!glyphs_.Empty() && !GlyphIndexPath.empty() && MakeFolder(GlyphIndexPath)) {
    if (glyphs_.Save(GlyphIndexPath)) {
      // Counted twice because Save writes two files, the index and its bitmaps.
      FileCreated();
      FileCreated();
    } else {
      const std::string bitmaps = TGlyphIndex::BitmapFileName(GlyphIndexPath);
      // Drops the four characters of ".DAT", so that the message names the pair by its common
      // stem.
      AddMessage(Gbk("创建字体信息文件错误:") + bitmaps.substr(0, bitmaps.size() - 4));
    }
  }
  if (Cancelled()) return;
  if (!TagIniPath.empty() && MakeFolder(TagIniPath)) {
    if (WriteTagIni())
      FileCreated();
    else
      AddMessage(Gbk("创建数据配置文件错误:") + TagIniPath);
  }
  if (!Cancelled()) WriteTreeFiles();
}

// The keys are written one by one into the file as it stands, so that what else the user keeps
// there stays, and the tags read from it at the start (edited or not) are written back.
bool TRevertJob::WriteTagIni() {
  TGbkIniFile ini;
  // Read again here because LoadTagTable kept the tags and nothing else of the file.
  if (Exists(TagIniPath)) ini.LoadFromFile(TagIniPath);
  const std::string version = Gbk("版本信息"), dates = Gbk("日期信息"), names = Gbk("文件名称");
  ini.WriteString(version, Gbk("单位代码"), std::to_string(ProgramFileHeader.UnitCode));
  ini.WriteString(version, Gbk("产品代码"), std::to_string(ProgramFileHeader.ProductCode));
  bool months = true, days = true;
  // The reader is that of the last group worked on. If there was none, the date and prefix keys
  // keep what the file held, and the name layout below assumes months and days.
  if (reader_) {
    ini.WriteString(dates, Gbk("一级单位"), reader_->YearFormat);
    ini.WriteString(dates, Gbk("二级单位"), reader_->MonthFormat);
    ini.WriteString(dates, Gbk("三级单位"), reader_->DayFormat);
    ini.WriteString(dates, Gbk("版号单位"), reader_->PageUnit);
    months = !reader_->MonthFormat.empty();
    days = !reader_->DayFormat.empty();
  }
  ini.WriteString(dates, Gbk("包含栏目"), "0");
  for (const TMarkItemInfo& tag : tags_) ini.WriteString(TagSectionName(tag.TagClass), tag.Name, TagIniValue(tag));
  if (reader_)
    for (char letter = 'A'; letter <= 'Y'; ++letter) {
      const std::string mark = reader_->GetPrefixMark(letter);
      if (!mark.empty()) ini.WriteString(Gbk("版号前缀"), std::string(1, letter), mark);
    }
  // The values below are the first position and length within a file name. The year takes 1 to 4;
  // with months and days the page begins at 9 and the article number at 11, with months alone at 7
  // and 9.
  const int page = 5 + (months ? 2 : 0) + (days ? 2 : 0);
  for (const char* prefix : {"文本", "版式"}) {
    ini.WriteString(names, Gbk(prefix) + Gbk("年度"), "1,4");
    // A length of zero marks a part that the names of this group do not have.
    ini.WriteString(names, Gbk(prefix) + Gbk("月份"), months ? "5,2" : "5,0");
    ini.WriteString(names, Gbk(prefix) + Gbk("日期"), days ? "7,2" : "7,0");
    ini.WriteString(names, Gbk(prefix) + Gbk("版号"), std::to_string(page) + ",2");
    // Page image names carry no article number, so this key is written for text files alone.
    if (std::string(prefix) == "文本") ini.WriteString(names, Gbk("文本条号"), std::to_string(page + 2) + ",2");
  }
  const char* const links[][2] = {{"文章注释", "&注释;"}, {"本地文件", "&文件;"}, {"远程网页", "&网页;"},
                                  {"组内文章", "&文章;"}, {"组内图片", "&图片;"}, {"组内表格", "&表格;"},
                                  {"组内广告", "&广告;"}, {"组内版图", "&版图;"}};
  for (const auto& [key, value] : links) ini.WriteString(Gbk("连接类型"), Gbk(key), Gbk(value));
  const std::string other = Gbk("其它信息");
  ini.WriteString(other, Gbk("经典无线"), "0");
  ini.WriteString(other, Gbk("段落调整"), "0");
  ini.WriteString(other, Gbk("条目加重"), "");
  ini.WriteString(other, Gbk("半角转换"), "");
  return ini.SaveToFile(TagIniPath);
}

// One file per tree-valued field: every node of the catalogue's tree, in pre-order, as its level
// in hexadecimal, two blanks per level and its caption.
void TRevertJob::WriteTreeFiles() {
  if (listPath_.empty() || !MakeFolder(listPath_)) return;
  for (int row = 1; row <= IndexedItemCount && !Cancelled(); ++row) {
    const TGaiYaoItemProperty& item = SummaryItemTable[size_t(row)];
    // A field whose tag row lies outside the table has no list file name to write to.
    if ((item.ItemType != sitTree && item.ItemType != sitCodedTree) || item.TagRow >= TagCount) continue;
    const std::string& listFile = tags_[item.TagRow].ListFile;
    if (listFile.empty()) continue;
    // The list file name comes from the tag and may have been edited in the configuration. One
    // that leaves no bare file name is reported, and the other trees are still written.
    const std::string file = BareFileName(listFile);
    if (file.empty()) {
      AddMessage(Gbk("创建目标文件错误:") + listPath_ + listFile);
      continue;
    }
    // The text was built by TakeSnapshot; a tree without nodes gives an empty file.
    const std::string& text = treeFiles_[row];
    if (platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(listPath_ + file)),
                                     QByteArrayView(text.data(), qsizetype(text.size()))))
      FileCreated();
    else
      AddMessage(Gbk("创建目标文件错误:") + listPath_ + file);
  }
}

// ---- The worker ------------------------------------------------------------------------------------

TRevertThread::TRevertThread(std::unique_ptr<TRevertJob> job) : job_(std::move(job)) {
  // Taken in the constructor, and so on the creating thread, before Execute can start the run.
  job_->TakeSnapshot();
  // The caller's hooks are copied before they are replaced, since the new ones pass calls on to
  // them.
  const TRevertHooks dialog = job_->Hooks;
  TRevertHooks& hooks = job_->Hooks;
  // Run and its loops ask this between items, so the run stops after the current article or page
  // image and not in the middle of a file.
  hooks.Cancelled = [this] { return Terminated() || Status != tsNormal; };
  hooks.Message = [this](const std::string& text) { AddMessage(text); };
  // Progress and file counts go through Synchronize because Run works on this thread. A hook that
  // was not given stays empty, and the job then skips the call.
  if (dialog.Progress)
    hooks.Progress = [progress = dialog.Progress](int32_t maximum, int32_t position) {
      Synchronize([&] { progress(maximum, position); });
    };
  if (dialog.FileCreated) hooks.FileCreated = [created = dialog.FileCreated] { Synchronize(created); };
}

TRevertThread::~TRevertThread() = default;

void TRevertThread::Execute() { job_->Run(); }
