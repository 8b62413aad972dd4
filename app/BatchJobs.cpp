/*
 * Runs the long jobs over lists of items: sorting rows, printing or saving the checked ones, and
 * adding up character counts. Each job's Execute works while Status is tsNormal, so a status set
 * from elsewhere stops it at the next test, and failures are reported by setting tsError.
 * TProcessThread supplies the total and the progress reports. Printing and saving share
 * TContentThread, whose LoadRowItem puts one item at a time into Values and Sections, to be
 * cleared before the next.
 */
#include "app/BatchJobs.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"
#include "render/ItemHtml.h"
#include "render/PrintEngine.h"
#include "render/TextOutput.h"
#include "foundation/SummaryItems.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <utility>

using platform::Gbk;

namespace {

constexpr const char* kCrLf = "\r\n";

}  // namespace

// ---- TProcessThread ------------------------------------------------------------------------------

std::string TProcessThread::GetNote() const { return Gbk("正在处理："); }
std::string TProcessThread::GetCaption() const { return Gbk("正在处理"); }

int32_t TProcessThread::CountItems() const {
  if (!Rows) return 0;
  int32_t checked = 0;
  for (const TRowInformation& row : Rows->Rows) checked += row.Checked ? 1 : 0;
  return checked;
}

int32_t TProcessThread::GetTotal() {
  // Counted once: the rows do not change while the job runs, and a total of 0 (no checked row)
  // must not make every report count the rows again.
  if (!counted_) {
    total_ = CountItems();
    counted_ = true;
  }
  return total_;
}

bool TProcessThread::ProgressDue() {
  const int32_t total = GetTotal();
  // Small jobs report at every step, which also keeps the divisor from being 0. Larger ones report
  // about a hundred times or somewhat more: 1000 items report at every 10th, 250 at every 2nd.
  return total <= 99 || Done % (total / 100) == 0;
}

void TProcessThread::DoProgress() {
  if (!OnProgress) return;
  // The numbers are taken before the call and captured by value, so the handler gets the state of
  // this moment and GetTotal does its counting outside the synchronized call.
  const int32_t total = GetTotal();
  const int32_t done = Done;
  Synchronize([this, total, done] { OnProgress(this, total, done); });
}

// ---- Sorting -------------------------------------------------------------------------------------

void NumberSequence(const std::string& text, std::vector<int64_t>& numbers) {
  // Positions count from 1, as ParseNumberAt takes them. For "A12B7" the first call passes over
  // "A" and reads 12, the next starts at position 4, passes over "B" and reads 7, giving 12 and 7.
  numbers.clear();
  const int length = static_cast<int>(text.size());
  int from = 1;
  while (from <= length) {
    int end = 0;
    std::string skipped;
    const int32_t value = ParseNumberAt(text, from, &end, &skipped);
    // No digit left: the rest was passed over and nothing was read.
    if (from - 1 + static_cast<int>(skipped.size()) >= length) break;
    numbers.push_back(value);
    from = end;
  }
}

int CompareNumberSequences(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
  const size_t shorter = std::min(a.size(), b.size());
  for (size_t i = 0; i < shorter; ++i) {
    const int order = CompareIntegers(a[i], b[i]);
    if (order != kEqual) return order;
  }
  // When one sequence is the beginning of the other, the shorter comes first: 3 before 3, 1.
  // Before that the first difference decides by value, so 3, 2 comes before 3, 10, which a text
  // comparison would turn round.
  return CompareIntegers(static_cast<int64_t>(a.size()), static_cast<int64_t>(b.size()));
}

bool SortsByNumbers(int item) {
  // The date item sorts by its numbers whatever its type in the table says. The range test after
  // it guards the table lookup.
  if (item == gyRiQi) return true;
  if (item < 0 || item >= SummaryItemCount) return false;
  const TSummaryItemType type = SummaryItemTable[item].ItemType;
  return type == sitNone || type == sitNumber || type == sitMeasure;
}

std::string TSortThread::GetNote() const {
  return Gbk("正在对“") + FieldName + (Ascending == 1 ? Gbk("”按升序排行：") : Gbk("”按降序排行："));
}

std::string TSortThread::GetCaption() const { return Gbk("排行"); }

void TSortThread::SetItems(TRowInfoList* rows) {
  TProcessThread::SetItems(rows);
  // SortItem must be set before the rows are handed over, because the caption for the progress
  // note is looked up here.
  if (rows) FieldName = SummaryItemCaption(SortItem, rows->Kind);
}

void TSortThread::Execute() {
  Done = 0;
  // Decided once per run, so every comparison of one sort follows the same rule.
  numbers_ = SortsByNumbers(SortItem);
  if (Rows && Rows->Count > 0 && Column >= 0) QuickSort(0, Rows->Count - 1);
  // QuickSort counts 2 for each of its calls, which need not add up to the total; setting Done to
  // the total makes the last report show a finished job.
  if (Rows) Done = GetTotal();
  DoProgress();
  if (Rows)
    for (TRowInformation& row : Rows->Rows) row.Shown = false;
}

void TSortThread::CheckRow(int row) {
  if (row < 0 || row >= Rows->Count) return;
  TRowInformation& information = Rows->Rows[row];
  if (information.Loaded) return;
  // The size test comes first because a row may hold fewer values than there are columns. Only a
  // row with an empty cell that is not marked as loaded is fetched, so rows are loaded as the sort
  // needs them.
  const bool empty = Column >= static_cast<int>(information.Values.size()) || information.Values[Column].Text.empty();
  if (empty && OnLoadRow) OnLoadRow(row);
}

// The running number in column 0, the word count of a 字数 cell that its row left empty, else the
// numbers of the cell's text.
void TSortThread::RowNumbers(const TRowInformation& row, std::vector<int64_t>& numbers) const {
  const std::string* text = Column < static_cast<int>(row.Values.size()) ? &row.Values[Column].Text : nullptr;
  if (Column == 0 || ((!text || text->empty()) && SortItem == gyZiShu)) {
    numbers.assign(1, Column == 0 ? row.Number : row.WordCount);
    return;
  }
  NumberSequence(text ? *text : std::string(), numbers);
}

int TSortThread::Compare(int a, int b) {
  CheckRow(a);
  CheckRow(b);
  // Descending order comes from swapping the two rows, not from turning the result round; equal
  // rows stay equal either way. CheckRow runs before the references below are taken.
  if (Ascending != 1) std::swap(a, b);
  const TRowInformation& x = Rows->Rows[a];
  const TRowInformation& y = Rows->Rows[b];
  if (numbers_) {
    // left_ and right_ are members reused by every comparison, so their contents hold only until
    // the next call.
    RowNumbers(x, left_);
    RowNumbers(y, right_);
    return CompareNumberSequences(left_, right_);
  }
  static const std::string kEmpty;
  const std::string& s = Column < static_cast<int>(x.Values.size()) ? x.Values[Column].Text : kEmpty;
  const std::string& t = Column < static_cast<int>(y.Values.size()) ? y.Values[Column].Text : kEmpty;
  return CompareStrings(s, t);
}

// Splits the range around a middle row, recurses into the left part and loops on for the right.
// Keys 3, 1, 2 with pivot 1 become 1, 3, 2 after the first pass; the loop then takes the last two
// and gives 1, 2, 3. Rows are only ever swapped, so a sort stopped early loses none.
void TSortThread::QuickSort(int lo, int hi) {
  int i = 0;
  int j = 0;
  do {
    i = lo;
    j = hi;
    // Adding as unsigned keeps the sum of two large indexes from overflowing int.
    int p = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
    do {
      while (Compare(i, p) == kLess) ++i;
      while (Compare(j, p) == kGreater) --j;
      if (i <= j) {
        std::swap(Rows->Rows[i], Rows->Rows[j]);
        // The pivot is known by its position, not by a copy, so p must follow the row when the
        // swap moves it. Otherwise the scans would go on comparing with a different row.
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
      }
    } while (Status == tsNormal && i <= j);
    if (Status == tsNormal && lo < j) QuickSort(lo, j);
    lo = i;
  } while (Status == tsNormal && i < hi);
  Done += 2;
  if (ProgressDue()) DoProgress();
}

// ---- Loading whole items -------------------------------------------------------------------------

TContentThread::TContentThread() : batchContent_(SystemParam.BatchContent != 0) {}

// Releases what a job still holds if it ended between loading an item and clearing it.
TContentThread::~TContentThread() { ClearSections(); }

void TContentThread::ClearSections() {
  for (TSectionList& list : Sections) ClearSectionList(list);
}

// Returns false when the group or the item cannot be loaded; the callers then pass over the row
// without counting it in Done. Values are filled in any case of success, Sections only when
// batchContent_ is on.
bool TContentThread::LoadRowItem(const TRowInformation& row) {
  Values = {};
  ClearSections();
  if (!SetCurrentGroup(row.GroupId)) return false;
  TShownItem item;
  if (!LoadShownItem(Rows->Kind, row.ItemNo, nullptr, item)) return false;
  Values = std::move(item.Summary);
  if (!batchContent_) return true;
  Sections = std::move(item.Content);
  if (WithContent == 1) return true;
  // A save shows a picture or table by its caption alone, and a page image not at all.
  TSectionList& body = Sections[1];
  if (Rows->Kind == asPicture || Rows->Kind == asTable || Rows->Kind == asFormat) {
    TSectionList caption;
    if (!body.empty()) {
      // The caption belongs to the record inside body, so it is moved out before body is cleared.
      // Only the first section is looked at; if it is neither picture nor table, the caption stays
      // empty.
      if (TPictureSection* picture = body.front().Record<TPictureSection>())
        caption = std::move(picture->Caption);
      else if (TLineTableSection* table = body.front().Record<TLineTableSection>())
        caption = std::move(table->Cells);
    }
    ClearSectionList(body);
    if (Rows->Kind != asFormat) body = std::move(caption);
  }
  return true;
}

// ---- Printing ------------------------------------------------------------------------------------

std::string TPrintThread::GetNote() const { return Gbk("正在打印："); }
std::string TPrintThread::GetCaption() const { return Gbk("打印"); }

void TPrintThread::Execute() {
  WithContent = 1;
  TPrintJob job(target_);
  QPoint origin;
  if (!job.Begin(Text, origin)) {
    Status = tsError;
    return;
  }
  bool notFirst = false;
  for (int r = 0; Rows && r < Rows->Count && Status == tsNormal; ++r) {
    const TRowInformation& row = Rows->Rows[r];
    if (!row.Checked || !LoadRowItem(row)) continue;
    // notFirst tells the job whether an earlier item has gone through this call, and the origin
    // from Begin is handed on from item to item.
    if (!job.PrintItem(origin, Values, &Sections, Rows->Kind, notFirst)) Status = tsError;
    notFirst = true;
    ClearSections();
    ++Done;
    DoProgress();
  }
  // End is called after an error or a stop too, but its failure becomes tsError only if no other
  // status was set before.
  if (!job.End() && Status == tsNormal) Status = tsError;
}

// ---- Saving --------------------------------------------------------------------------------------

std::string TCopyThread::GetNote() const { return Gbk("另存为：") + Text; }
std::string TCopyThread::GetCaption() const { return Gbk("另存为"); }

namespace {

bool AppendLines(platform::TAtomicFile& file, TTextStrList& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Breaks go between lines and not after the last: "a" and "b" are written as "a", CR LF, "b".
    // A block that must end its line brings its own break, as the rule of the text format does.
    if (i > 0) text += kCrLf;
    text += lines[i];
  }
  lines.clear();
  return file.Write(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace

// Gives a bit mask in which each save type has the bit of its own number. HTML and text are always
// there, the two record types depend on the edition's features.
uint32_t ItemSaveTypes() {
  constexpr int kRecordFeature = 33;          // 岭月
  constexpr int kRecordExtendedFeature = 34;  // 霞苑
  uint32_t types = (1u << kSaveHtml) | (1u << kSaveText);
  if (EditionFeatures.Contains(kRecordFeature)) types |= 1u << kSaveRecord;
  if (EditionFeatures.Contains(kRecordExtendedFeature)) types |= 1u << kSaveRecordExtended;
  return types;
}

void TCopyThread::Execute() {
  WithContent = 0;
  // The file replaces an earlier one only when the whole save succeeded; a failed or cancelled
  // save leaves the earlier file as it was.
  const QString path = QString::fromStdString(platform::GbkPathToLocal(Text));
  // The folder is created first, since opening the file there comes next.
  QDir().mkpath(QFileInfo(path).absolutePath());
  // The page and the files beside it are saved together, with one disk flush; a failed save
  // removes them all.
  platform::TSaveBatch saves;
  platform::TAtomicFile file(path);
  if (!file.IsOpen()) {
    Status = tsError;
    return;
  }
  const size_t separator = Text.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? std::string() : Text.substr(0, separator + 1);
  TTextStrList lines;
  if (FileType == kSaveHtml) {
    const std::string title = Node ? TreeNodePath(Node, false, true) : std::string();
    // A failure here sets the status, so the loop below does not start and nothing is committed.
    // On success the page's opening lines wait in the list and are written together with the first
    // item.
    if (!OpenHtmlPage(Text, title, Rows ? Rows->Kind : asArticle, lines)) Status = tsError;
  }
  const std::string rule(80, '-');
  for (int r = 0; Rows && r < Rows->Count && Status == tsNormal; ++r) {
    const TRowInformation& row = Rows->Rows[r];
    if (!row.Checked || !LoadRowItem(row)) continue;
    // A null pointer tells the writers that the setting leaves out the content and only the
    // summary is to be written.
    const TContentSections* sections = batchContent_ ? &Sections : nullptr;
    switch (FileType) {
      case kSaveHtml:
        if (ItemToHtml(Text, Values, sections, Rows->Kind, lines))
          lines.push_back("    <br><hr color=\"black\"><br>");
        else
          Status = tsError;
        break;
      case kSaveText: {
        std::string text;
        SummaryToText(Rows->Kind, Values, text);
        lines.push_back(text);
        if (batchContent_) {
          text.clear();
          SectionsToText(Sections, true, text);
          lines.push_back(text);
        }
        lines.push_back(rule + kCrLf);
        break;
      }
      case kSaveRecord:
        if (!WriteRecBlock(Values, sections, folder, lines)) Status = tsError;
        break;
      case kSaveRecordExtended:
        if (!WriteRecBlockExtended(Values, sections, folder, lines)) Status = tsError;
        break;
      default:
        Status = tsError;
        break;
    }
    ClearSections();
    // Each item is written as soon as it is done, so the list holds no more than one item's lines;
    // after an error they are dropped.
    if (Status == tsNormal && !lines.empty() && !AppendLines(file, lines)) Status = tsError;
    lines.clear();
    ++Done;
    DoProgress();
  }
  if (Status == tsNormal && FileType == kSaveHtml) {
    // If no row was saved, the opening lines are still in the list and are written here along with
    // the closing ones.
    if (!CloseHtmlPage(lines) || !AppendLines(file, lines)) Status = tsError;
  }
  // Finish runs only after Commit has succeeded, and neither runs for a save that failed or was
  // stopped.
  if (Status == tsNormal && (!file.Commit() || !saves.Finish())) Status = tsError;
}

// ---- Character count -----------------------------------------------------------------------------

std::string TSizeThread::GetNote() const { return Gbk("正在统计") + ItemKindTable[Kind].Name + Gbk("的字数"); }
std::string TSizeThread::GetCaption() const { return Gbk("统计字数"); }
int32_t TSizeThread::CountItems() const { return Items ? Items->Totals[Kind] : 0; }

void TSizeThread::Execute() {
  int64_t sum = 0;
  for (int g = 0; Items && g < Items->Count() && Status == tsNormal; ++g) {
    if (!SetCurrentGroup(Items->GroupIds[g])) continue;
    TDataServer* reader = CurrentDataServer();
    // The counts come from the reader's number arrays, indexed by kind and then item number, so no
    // item has to be loaded.
    const std::array<TIntegerList, ItemKindCount>* counts = reader ? reader->GetNumberArrays(gyZiShu) : nullptr;
    for (int32_t item : Items->Items[g].Kinds[Kind]) {
      // An item number outside the array adds nothing to the sum but is still counted as done.
      if (counts && item >= 0 && static_cast<size_t>(item) < (*counts)[Kind].size()) sum += (*counts)[Kind][item];
      ++Done;
      if (ProgressDue()) DoProgress();
    }
  }
  DoProgress();
  // The sum is kept in 64 bits and capped for the 32-bit result: 3000000000 is given as
  // 2147483647. A stopped job hands over what it has summed so far.
  if (TotalOut) *TotalOut = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  if (CountOut) *CountOut = Done;
}
