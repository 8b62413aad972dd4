/*
 * Builds one new data group out of records of several source groups, either whole groups (merge)
 * or listed items with, on request, the items related to them. TDeriveThread takes the snapshot in
 * its constructor and then runs the job: Prepare opens the writer on a staging folder, ExportGroup
 * copies one source after another, and Finish writes the list file and dictionaries before moving
 * the result to the target. The record number, list value, link and glyph references that the job
 * handles are translated to the new group's numbering on the way. That translation rests on shared
 * state: Reader is the one source open at the moment, Lists and Positions hold the items of the
 * current group, and Offsets counts the records that earlier groups took. Records have to be
 * written in exactly the order of their lists, because their new numbers are given out beforehand.
 */
#include "production/ExportGroup.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "production/DataMakerInternal.h"
#include "production/GroupFiles.h"
#include "production/MarkupRenumber.h"
#include "production/PageFileLinks.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <filesystem>
#include <numeric>

namespace fs = std::filesystem;
using namespace maker_rows;
using platform::Gbk;

namespace {

// Result of the Map functions for something that has no counterpart in the new group. MapItems and
// MapValues erase it from lists; a single field such as RelatedArticle keeps it as "none".
constexpr int32_t kUnmapped = -1;

// Indexed by step number. ExportKind and Finish add the kind's number to the first step of a run
// of five, so the texts within each run have to stay in the order of TArticleState.
const char* const kStepTexts[] = {"前期准备", "文章信息", "图片信息", "表格信息", "广告信息", "版图信息",
                                  "文章字典", "图片字典", "表格字典", "广告字典", "版图字典", "系统文件"};
// Indexed by TArticleState, so the order has to follow that enumeration.
const char* const kAddFailures[ItemKindCount] = {
    "向目标数据组中添加文章信息错误", "向目标数据组中添加图片信息错误", "向目标数据组中添加表格信息错误",
    "向目标数据组中添加广告信息错误", "向目标数据组中添加版图信息错误"};

// The cast to unsigned turns a negative id into its 32-bit pattern, so that no minus sign gets
// into a folder name: -1 is converted as 4294967295.
std::string Hex8(int32_t value) { return CardinalToRadix(uint32_t(value), 8, '0', 16); }

// A path without its trailing separator.
fs::path LocalStagingFolder(const std::string& folder) {
  // StagingFolder ends with a slash, which the loop takes off; the size test keeps a bare "/" from
  // becoming an empty path.
  std::string path = platform::GbkPathToLocal(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return fs::path(path);
}

// Moves what MoveGroupFiles leaves in `from` (files in sub-folders, such as music) into `to`.
bool MoveRemainingFiles(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    // The path below `from` is kept: from/a/b.x becomes to/a/b.x, and the folder a is created
    // first when the target lacks it.
    const fs::path target = to / fs::relative(entry.path(), from, ec);
    fs::create_directories(target.parent_path(), ec);
    fs::remove(target, ec);
    fs::rename(entry.path(), target, ec);
    // rename sets ec anew, so the outcomes of create_directories and remove are not looked at by
    // themselves; a trouble there matters when it makes the rename fail.
    if (ec) return false;
  }
  return !ec;
}

}  // namespace

std::string DeriveStepText(int step) {
  // The range test makes an unknown step an empty text instead of a read beyond the table.
  return step >= 0 && step < int(std::size(kStepTexts)) ? Gbk(kStepTexts[step]) : std::string();
}

std::string DeriveModeName(int mode) { return Gbk(mode == dmMerge ? "合并" : "导出"); }

TDeriveJob::TDeriveJob() { InitGroupProperties(Properties); }
TDeriveJob::~TDeriveJob() = default;

// ---- Reporting ----------------------------------------------------------------------------------

void TDeriveJob::AddMessage(const std::string& text) {
  if (Hooks.Message) Hooks.Message(text);
}

// Reads Total for the first progress report, so a caller sets Total before the call. Done and
// NextReport start again at 0, which lets the first Advance of the step report at once.
void TDeriveJob::ShowStep(int step) {
  Done = 0;
  NextReport = 0;
  if (Hooks.Step) Hooks.Step(DeriveStepText(step));
  if (Hooks.Progress) Hooks.Progress(int(std::min<int64_t>(Total, INT32_MAX)), 0);
}

void TDeriveJob::ShowPath(const std::string& path) {
  if (Hooks.Path) Hooks.Path(path);
}

// A step sends about a hundred updates: every one while Total is small, else one each time Done
// passes the next hundredth of Total.
void TDeriveJob::Advance(int by) {
  // With Total = 1000 the unit is 10: Done = 1 reports and sets NextReport to 10, the calls for 2
  // to 9 are silent, and 10 reports and sets 20. The unit is worked out on each call because
  // ExportKind raises Total while related items join the list.
  Done += by;
  if (!Hooks.Progress) return;
  const int64_t unit = std::max<int64_t>(1, std::llround(double(Total) / 100.0));
  if (Total >= 200 && Done < NextReport) return;
  NextReport = (Done / unit + 1) * unit;
  const auto scale = [](int64_t v) { return int(std::min<int64_t>(v, INT32_MAX)); };
  Hooks.Progress(scale(Total), scale(Done));
}

// ---- The run ------------------------------------------------------------------------------------

void TDeriveJob::TakeSnapshot() {
  ClearItemIndexList(WorkList);
  if (Collector) Collector(AllItems ? 0 : 1, WorkList);
  Snapshot.Sources.clear();
  for (const int32_t id : WorkList.GroupIds) {
    const int index = FindGroupById(id);
    // The entry is added before the test so that Sources stays parallel to WorkList.Items. A group
    // that is no longer installed leaves an entry without a reader class, which ReadSource
    // refuses, and the run passes over it.
    TDeriveSource& source = Snapshot.Sources.emplace_back();
    if (index < 0) continue;
    const TDataGroupInfo& group = InstalledGroups.Items[size_t(index)];
    source = {ReaderClassOf(group.Header), group.Folder, group.FileMask, group.InUse != 0};
  }
  Kinds = ExportKinds();
  const TMakerSettings settings = TakeMakerSettings();
  Writer = std::make_unique<TDataMaker>(Kinds, settings);
  // Item numbers start at 1 and the trees at 0, hence item - 1. The children of the root are
  // handed over, not the root itself.
  for (const int item : {gyGGFenLei, gyFenLei, gyDiQu})
    if (const TIndexTreeNode* root = CatalogueTrees[item - 1]) Writer->SeedTree(item, root->FirstChild);
  Snapshot.WorkFolder = settings.WorkFolder;
  Snapshot.PrefixMarks = CataloguePrefixMarks;
  Snapshot.MonthLevel = EditionFeatures.Contains(MonthLevelFeature);
  Snapshot.DayLevel = EditionFeatures.Contains(DayLevelFeature);
  Snapshot.ProgramFolder = ProgramDir;
  Snapshot.ProgramFile = platform::FromQString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  Snapshot.MusicFolder = MusicFolder;
  Snapshot.MusicList = MusicList;
}

// The job's own kind is in unconditionally. Another kind joins when related kinds are wanted and
// at least one usable source has both its index file and its content file.
TKindSet TDeriveJob::ExportKinds() const {
  TKindSet kinds = KindBit(Kind);
  if (!RelatedKinds) return kinds;
  for (const TDeriveSource& source : Snapshot.Sources) {
    if (!source.ReaderClass || !source.InUse) continue;
    for (int k = 0; k < ItemKindCount; ++k) {
      const auto& row = ItemKindTable[TArticleState(k)];
      // A file id is a bit number in FileMask, and the shift binds tighter than the &: id 3 is
      // present in mask 0x08, since 0x08 >> 3 & 1 is 1.
      if ((source.FileMask >> row.IndexFileId & 1) && (source.FileMask >> row.ContentFileId & 1))
        kinds |= KindBit(TArticleState(k));
    }
  }
  return kinds;
}

// Makes source g the open one; asking for the source that is already open costs nothing. Opening
// another destroys the previous reader, so references into its data must not be kept across a
// call. On false the previous reader stays open, and the caller has to skip the group.
bool TDeriveJob::ReadSource(int g) {
  if (Reader && ReaderSource == g) return true;
  const TDeriveSource& source = Snapshot.Sources[size_t(g)];
  if (!source.ReaderClass) return false;
  Reader = source.ReaderClass();
  Reader->Open(source.Folder);
  Reader->FileMask = source.FileMask;
  ReaderSource = g;
  return true;
}

bool TDeriveJob::Run() {
  // The writer comes from TakeSnapshot and is given up at the end of the run, so each run needs a
  // snapshot of its own.
  if (!Writer) return false;
  Total = 100;
  ShowStep(dsPreparing);
  Numbering = std::make_unique<TMarkupNumbering>();
  // Self-made characters are numbered with the half-width ones first, in the source as in the new
  // group. A 16-byte glyph is half-width; otherwise k less the source's half-width count is looked
  // up among the 32-byte ones. If the source has 3 half-width glyphs, k = 5 is full-width glyph 2;
  // stored as number 4 behind 10 half-width ones, it becomes 14.
  Numbering->Glyph = [this](int32_t k) {
    const auto half = Reader->GetDBCGlyph(k);
    if (half.size() == 16) return int32_t(Writer->AddDBCChar(std::span<const uint8_t, 16>(half.data(), 16)));
    const auto full = Reader->GetSBCGlyph(k - int(Reader->HalfGlyphs.size()));
    if (k < int(Reader->HalfGlyphs.size()) || full.size() != 32) return kUnmapped;
    const uint16_t number = Writer->AddSBCChar(std::span<const uint8_t, 32>(full.data(), 32));
    return int32_t(Writer->GetHalfWidthCount()) + number;
  };
  Numbering->Button = [this](int32_t k) { return k < 0 ? kUnmapped : Writer->AddButtonInfo(*Reader, k); };
  Numbering->Link = [this](int32_t k) { return MapLink(k); };

  Unreadable = 0;
  WriteFailureReported = false;
  const bool prepared = Prepare(OutputFolder);
  // The callbacks set up above use whichever Reader is open, so the texts of a group are mapped
  // while ExportGroup has that group open.
  for (int g = 0; prepared && g < WorkList.Count() && !Stopped(); ++g) ExportGroup(g);
  if (prepared && !Stopped() && CopySystemFiles) {
    ShowPath(Snapshot.ProgramFolder);
    CopyProgramFiles();
  }
  // Finish is skipped after a cancel or a failed write, and the target folder then stays as it
  // was.
  const bool complete = prepared && !Stopped() && Finish();
  // A write of the list file (a link, a button) may be the one that failed: said here once.
  if (Writer->Failed()) ReportWriteFailure(std::string());
  Reader.reset();
  ReaderSource = -1;
  Writer.reset();
  std::error_code ec;
  if (!PageFolder.empty()) fs::remove_all(platform::GbkPathToLocal(PageFolder), ec);
  // After a cancel or an error this removes the half-built group; when Finish has renamed the
  // folder to the target, nothing is left here to remove. The lock is given up after the removal,
  // so the folder is held for as long as it exists.
  if (!StagingFolder.empty()) fs::remove_all(LocalStagingFolder(StagingFolder), ec);
  StagingLock = {};
  return complete;
}

// Asked before each group and each item. A failed writer ends the run just as a cancel does, since
// nothing after it could be stored.
bool TDeriveJob::Stopped() const { return Cancelled() || (Writer && Writer->Failed()); }

// The writer's output is the folder beside the target; the new group takes its units from the
// sources and its prefix marks from the catalogue (its category trees came with the snapshot).
bool TDeriveJob::Prepare(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  // "/data/new" splits into parent "/data/" and name "new". A bare "new" has an empty parent, and
  // "./" stands in for it where a local folder is needed.
  const size_t separator = path.find_last_of("/\\");
  const std::string parent = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string name = path.substr(separator == std::string::npos ? 0 : separator + 1);
  std::error_code ec;
  const std::string localParent = platform::GbkPathToLocal(parent.empty() ? "./" : parent);
  if (!parent.empty()) fs::create_directories(localParent, ec);
  platform::RemoveStaleScratch(QString::fromStdString(localParent));
  const std::string id = Hex8(Writer->GetGroupId());
  // The staging folder lies beside the target so that Finish can put it in place with a rename,
  // which does not work across file systems.
  StagingFolder = parent + platform::FromQString(platform::ScratchName(
                               "." + platform::ToQString(name) + ".", "export", QString::fromStdString(id))) + "/";
  // ExportFormat names its page files to the writer as "EXPORT" + id + "/" + name, without the
  // work folder. The folder name here and the one there have to stay the same.
  PageFolder = AddPathDelimiter(Snapshot.WorkFolder) + "EXPORT" + id + "/";
  if (!Writer->OpenOutput(StagingFolder)) {
    ReportWriteFailure(std::string());
    return false;
  }
  StagingLock = platform::TScratchLock(QString::fromStdString(LocalStagingFolder(StagingFolder).string()));
  ApplyGroupProperties(Properties, *Writer);
  ChooseUnits();
  for (char letter = 'A'; letter < 'A' + PrefixLetterCount; ++letter)
    Writer->SetPrefixMark(letter, Snapshot.PrefixMarks[letter - 'A']);
  // Has to come before any caption or text is mapped, because Glyph adds the half-width count to
  // each full-width number.
  RegisterHalfWidthGlyphs();
  // No group has been copied yet, so the numbers of the first one start at 0.
  Offsets = {};
  Done = Total;
  return true;
}

// The units of the new group come from the last group of the run whose dates carry the month and
// day levels that the edition's dates have; without such a group, from the last group.
void TDeriveJob::ChooseUnits() {
  // The walk goes backwards and the first readable group met is the fallback. If group 0 has all
  // units, group 1 has years only and group 2 cannot be opened, an edition with months and days
  // passes over 2, notes 1 and settles on 0.
  int chosen = -1;
  for (int g = WorkList.Count() - 1; g >= 0; --g) {
    if (!ReadSource(g)) continue;
    if (chosen < 0) chosen = g;
    if ((!Snapshot.MonthLevel || !Reader->MonthFormat.empty()) &&
        (!Snapshot.DayLevel || !Reader->DayFormat.empty())) {
      chosen = g;
      break;
    }
  }
  // The loop may have ended with an earlier group open, so the chosen one is opened again before
  // its units are read.
  if (chosen < 0 || !ReadSource(chosen)) return;
  Writer->YearFormat = Reader->YearFormat;
  Writer->MonthFormat = Reader->MonthFormat;
  Writer->DayFormat = Reader->DayFormat;
  Writer->PageUnit = Reader->PageUnit;
}

// Marked-up text numbers a full-width character after every half-width one: the half-width
// characters of every source go in first, so that their count is final before any text.
void TDeriveJob::RegisterHalfWidthGlyphs() {
  // Opens each source in turn and leaves the last readable one open, so whatever runs next has to
  // call ReadSource itself. Glyphs of another size than 16 bytes are left out, as Glyph does not
  // take them for half-width either.
  for (int g = 0; g < WorkList.Count(); ++g) {
    if (!ReadSource(g)) continue;
    for (const auto& glyph : Reader->HalfGlyphs)
      if (glyph.size() == 16) Writer->AddDBCChar(std::span<const uint8_t, 16>(glyph.data(), 16));
  }
}

void TDeriveJob::ExportGroup(int groupIndex) {
  GroupIndex = groupIndex;
  // A group without a reader adds nothing to Offsets, so the next group's numbers follow on
  // without a hole.
  if (!ReadSource(groupIndex)) return;
  ShowPath(Reader->Folder);
  // The last group's units are the ones the list file keeps.
  Writer->YearFormat = Reader->YearFormat;
  Writer->MonthFormat = Reader->MonthFormat;
  Writer->DayFormat = Reader->DayFormat;
  TItemIndex& entry = WorkList.Items[groupIndex];
  for (int k = 0; k < ItemKindCount; ++k) {
    Lists[k] = &entry.Kinds[k];
    Positions[k].clear();
    // Maps a source record number to its place in the list. emplace keeps the first entry of a
    // duplicate: in the list 4, 7, 4 record 4 stands for place 0.
    for (size_t i = 0; i < Lists[k]->size(); ++i) Positions[k].emplace((*Lists[k])[i], int32_t(i));
    KindClosed[k] = false;
    SourceCounts[k] = Reader->GetRecordCount(TArticleState(k));
    GroupUnreadable[k] = 0;
  }
  ReportUnreadableIndexes();
  // The job's own kind goes first, while the other kinds are still open and can take in the items
  // it relates to. The other kinds follow without adding, so their relations do not draw in
  // further items; article links in their texts still may (see MapLink).
  ExportKind(Kind, Mode == dmExport && RelatedKinds);
  if (RelatedKinds)
    for (int k = 0; k < ItemKindCount; ++k)
      if (k != Kind) ExportKind(TArticleState(k), false);
  ReportUnreadableItems();
  for (int k = 0; k < ItemKindCount; ++k) {
    // After a first group with 30 articles the next group's articles start at number 30. The lists
    // are counted when they are complete, that is after all kinds have run.
    Offsets[k] += int32_t(Lists[k]->size());
    Lists[k]->clear();
    Positions[k].clear();
  }
}

// Export lists grow while they are walked: the items of the dialog's kind add the items related
// to them, which are then written in the order they were first named.
void TDeriveJob::ExportKind(TArticleState kind, bool add) {
  TIntegerList& list = *Lists[kind];
  // The list is emptied as well as closed, since ExportGroup adds its size to Offsets and a kind
  // outside the new group must count 0.
  if (!(Kinds & KindBit(kind))) {
    KindClosed[kind] = true;
    list.clear();
    return;
  }
  if (Mode == dmMerge) {
    list.resize(size_t(SourceCounts[kind]));
    // A merge takes records 0 to count - 1 in their own order. MapItem relies on this when it adds
    // only the offset and looks at no list.
    std::iota(list.begin(), list.end(), 0);
  }
  Total = int64_t(list.size());
  ShowStep(int(dsItems) + int(kind));
  // An index rather than an iterator, and n as a copy: mapping an item may push to this very list
  // and move its storage. The size is read again on each pass, so items added on the way are
  // exported too.
  for (size_t i = 0; i < list.size() && !Stopped(); ++i) {
    Total = int64_t(list.size());
    const int32_t n = list[i];
    switch (kind) {
      case asArticle: ExportArticle(n, add); break;
      case asPicture: ExportPicture(n, add); break;
      case asTable: ExportTable(n, add); break;
      case asAdvert: ExportAdvert(n, add); break;
      default: ExportFormat(n, add); break;
    }
    Advance();
  }
  // From here on MapItem refuses new records of this kind, as nobody would write them any more.
  KindClosed[kind] = true;
}

// ---- Damage and failures --------------------------------------------------------------------------

void TDeriveJob::ReportUnreadableIndexes() {
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = TArticleState(k);
    if (!(Kinds & KindBit(kind)) || !Reader->IndexUnreadable(kind)) continue;
    // One count per damaged index is enough: anything above 0 makes Finish refuse the group.
    ++Unreadable;
    AddMessage(Gbk("数据组“") + Reader->Folder + Gbk("”的") + ItemKindTable[kind].Name +
               Gbk("索引文件已损坏，其中的") + ItemKindTable[kind].Name + Gbk("都无法读取。"));
  }
}

// Gives one message per kind and group with the number of damaged records, instead of one message
// for each record.
void TDeriveJob::ReportUnreadableItems() {
  for (int k = 0; k < ItemKindCount; ++k) {
    if (GroupUnreadable[k] == 0) continue;
    Unreadable += GroupUnreadable[k];
    AddMessage(Gbk("数据组“") + Reader->Folder + Gbk("”中有") + std::to_string(GroupUnreadable[k]) + Gbk("条") +
               ItemKindTable[TArticleState(k)].Name + Gbk("已损坏，无法读取。"));
  }
}

// A writer that has failed as a whole ends the run, so its reason is given, once. Otherwise the
// message concerns this one record and the export goes on.
void TDeriveJob::NoteAddFailure(TArticleState kind) {
  if (Writer->Failed()) {
    ReportWriteFailure(Gbk(kAddFailures[kind]));
  } else {
    AddMessage(Gbk(kAddFailures[kind]));
  }
}

// what: the step that failed, before the reason; the reason alone when empty.
void TDeriveJob::ReportWriteFailure(const std::string& what) {
  // The flag holds for the whole run. The general check at the end of Run therefore stays silent
  // when a step has already named the failure.
  if (WriteFailureReported) return;
  WriteFailureReported = true;
  const std::string reason = WriteFailureReason(OutputFolder);
  AddMessage(what.empty() ? reason : what + Gbk("：") + reason);
}

bool TDeriveJob::Finish() {
  ShowPath(OutputFolder);
  // New numbers come from list places, so a record left out would shift all that follow: with
  // record 1 of 0, 1, 2 unreadable, links to record 2 say 2 although it would be written second,
  // as number 1. For this reason a single unreadable item gives up the whole group.
  if (Unreadable > 0) {
    AddMessage(Gbk("源数据已损坏，没有") + DeriveModeName(Mode) + Gbk("到“") + OutputFolder + Gbk("”。"));
    return false;
  }
  Total = 100;
  ShowStep(dsDictionary);
  if (!Writer->WriteListFile()) ReportWriteFailure(std::string());
  for (int k = 0; k < ItemKindCount && !Writer->Failed(); ++k) {
    if (!(Kinds & KindBit(TArticleState(k)))) continue;
    if (Cancelled()) return false;
    ShowStep(int(dsDictionary) + k);
    const bool finished = Writer->FinishKind(TArticleState(k), [this](int total, int done) {
      // The writer reports codes done so far while Advance wants the increase: 41 done after 40
      // advances by 1. ShowStep has set Done to 0 for the kind, so the first difference is right
      // as well.
      Total = total;
      Advance(done - int(Done));
    });
    if (!finished) ReportWriteFailure(Gbk("创建") + ItemKindTable[TArticleState(k)].Name + Gbk("字典信息错误"));
  }
  // The last point at which the run can end without having touched the target folder.
  if (Writer->Failed() || !Writer->Completed() || Cancelled()) return false;
  // The whole group takes the target's place.
  const fs::path staging = LocalStagingFolder(StagingFolder);
  const fs::path target = LocalStagingFolder(OutputFolder);
  std::error_code ec;
  // A new target takes the staging folder in one rename. An existing one keeps its folder and
  // receives the files, first those that MoveGroupFiles handles, then the rest in sub-folders.
  if (!fs::exists(target, ec)) {
    fs::rename(staging, target, ec);
  } else if (!MoveGroupFiles(staging, OutputFolder) || !MoveRemainingFiles(staging, target)) {
    // The two move functions return a bool only; the error code set here leads both branches to
    // the same test below.
    ec = std::make_error_code(std::errc::io_error);
  }
  if (ec) {
    ReportWriteFailure(std::string());
    return false;
  }
  NoteGroupWritten(OutputFolder);
  Done = Total;
  return true;
}

// ---- Renumbering ------------------------------------------------------------------------------

int32_t TDeriveJob::MapItem(TArticleState kind, bool add, int32_t source) {
  // The kind may come straight from a link record of the source, so it is checked before it
  // indexes an array. A negative source means "no relation" and stays unmapped.
  if (kind >= ItemKindCount || source < 0 || !(Kinds & KindBit(kind))) return kUnmapped;
  // With an offset of 30 record 4 becomes 34. A number beyond the source's record count is
  // dropped, as it would point into the next group's records.
  if (Mode == dmMerge) return source < SourceCounts[kind] ? source + Offsets[kind] : kUnmapped;
  const auto found = Positions[kind].find(source);
  if (found != Positions[kind].end()) return found->second + Offsets[kind];
  // A kind whose records are all written takes no more: the record would never be written.
  if (!add || KindClosed[kind] || source >= SourceCounts[kind]) return kUnmapped;
  // The new record gets its number now, though it is written later: if the list holds 12, 5, 40
  // and the offset is 30, adding record 8 gives place 3 and number 33. This holds because
  // ExportKind writes the list front to back.
  const auto position = int32_t(Lists[kind]->size());
  Lists[kind]->push_back(source);
  Positions[kind].emplace(source, position);
  return position + Offsets[kind];
}

void TDeriveJob::MapItems(TArticleState kind, bool add, TIntegerList& list) {
  // The surviving numbers keep their order; relations to items outside the new group vanish from
  // the list.
  for (int32_t& n : list) n = MapItem(kind, add, n);
  std::erase(list, kUnmapped);
}

// A value moves by its caption; a numbered value keeps its number, its prefix letter re-lettered
// from the source group's marks to the catalogue's, which the new group carries.
int32_t TDeriveJob::MapValue(int item, int32_t source) {
  const std::string name = Reader->GetListValueName(item, source);
  if (name.empty()) return kUnmapped;
  const std::string caption = MapMarkup(name);
  if (caption.empty()) return kUnmapped;
  int32_t id = source;
  // Bits 24 to 29 hold the prefix letter, with 1 for A. If letter 2 of the source has the mark
  // that the catalogue keeps under 1, 0x0200000C becomes 0x0100000C. When the catalogue has no
  // such mark, the number stays as it is.
  const int letter = (source >> 24) & 0x3F;
  if (SummaryItemTable[item].ValueOrder != 0 && letter >= 1 && letter <= PrefixLetterCount) {
    const std::string& mark = Reader->PrefixMarks[letter - 1];
    for (int own = 1; own <= PrefixLetterCount; ++own)
      if (Snapshot.PrefixMarks[own - 1] == mark) {
        id = (source & ~(0x3F << 24)) | (own << 24);
        break;
      }
  }
  return Writer->AddListValue(item, id, nullptr, caption);
}

void TDeriveJob::MapValues(int item, TIntegerList& list) {
  for (int32_t& id : list) id = MapValue(item, id);
  std::erase(list, kUnmapped);
}

std::string TDeriveJob::MapMarkup(const std::string& text) { return RenumberMarkup(text, *Numbering); }

int32_t TDeriveJob::MapLink(int32_t source) {
  const auto& links = Reader->GetArticleLinks();
  if (source < 0 || size_t(source) >= links.size()) return kUnmapped;
  TArticleLink copy = links[size_t(source)];
  // Only this link type names an item by record number and has to be renumbered. The target is
  // added even when the item being exported adds no relations of its own; if its kind is closed or
  // not exported, the whole link is dropped. The change is made on a copy, since the reader owns
  // the original.
  if (copy.LinkType == 1) {
    const int32_t target = MapItem(TArticleState(copy.LinkKind), true, copy.Target.Offset);
    if (target < 0) return kUnmapped;
    copy.Target.Offset = target;
  }
  return Writer->AddArticleLink(*Reader, source, &copy);
}

void TDeriveJob::MapParagraphs(TParagraphSections& paragraphs) {
  for (auto& paragraph : paragraphs) paragraph.Text = MapMarkup(paragraph.Text);
}

void TDeriveJob::MapTitles(TTitleSections& titles) {
  for (auto& title : titles) MapParagraphs(title);
}

// Walks the sections depth first and rewrites their texts and numbers in place. tables receives
// one entry for each ruled table in the order met, an outer table before those in its cells, and
// is to be handed to the writer along with the sections.
void TDeriveJob::MapSections(TSectionList& list, std::vector<TByteList>& tables) {
  for (TSectionItem& item : list) {
    if (auto* paragraph = item.Record<TParagraphSection>()) {
      paragraph->Text = MapMarkup(paragraph->Text);
    } else if (auto* heading = item.Record<TCatalogSection>()) {
      heading->Paragraph.Text = MapMarkup(heading->Paragraph.Text);
    } else if (auto* table = item.Record<TTextTableSection>()) {
      MapParagraphs(table->Caption.Paragraphs);
      for (auto& column : table->Columns)
        for (auto& cell : column.Cells) MapParagraphs(cell.Paragraphs);
    } else if (auto* picture = item.Record<TPictureSection>()) {
      // Nothing is added here: a picture that is not in the list yet becomes unmapped.
      picture->PictureNo = MapItem(asPicture, false, picture->PictureNo);
      MapSections(picture->Caption, tables);
    } else if (auto* lineTable = item.Record<TLineTableSection>()) {
      TByteList data;
      // TableNo is still the source's number at this point; the data has to be fetched before the
      // number is mapped below.
      Reader->GetTableData(lineTable->TableNo, data);
      tables.push_back(std::move(data));
      lineTable->TableNo = MapItem(asTable, false, lineTable->TableNo);
      MapSections(lineTable->Cells, tables);
    } else if (auto* region = item.Record<TFormatSection>()) {
      MapSections(region->Sections, tables);
    } else if (item.Kind == skLineTable) {
      tables.emplace_back();  // the writer counts every ruled table, with or without its record
    }
  }
}

// A source without a month or day format dates by year only: its months and days mean nothing.
void TDeriveJob::ClearDate(int32_t& date) const {
  // The month lies in bits 16 to 23 and the day in bits 24 to 31. Without a day format 0x0F0307D0
  // (year 2000, month 3, day 15) becomes 0x000307D0; without either format 0x07D0 is left.
  if (Reader->MonthFormat.empty()) date &= ~int32_t(0xFF << 16);
  if (Reader->DayFormat.empty()) date &= ~int32_t(0xFFu << 24);
}

// The new 栏目 values of source articles: the levels of a year-only date path.
TIntegerList TDeriveJob::ColumnIdsOf(const TIntegerList& articles) {
  TIntegerList ids;
  // Sources with months or days give an empty list. The articles are looked up by source number,
  // so callers have to ask before they renumber their relations.
  if (!Reader->MonthFormat.empty() || !Reader->DayFormat.empty()) return ids;
  for (int32_t n : articles) {
    TArticleIndex index;
    TTitleSections titles;
    if (n < 0 || !Reader->ReadArticleIndex(n, index, titles)) continue;
    MapValues(gyLanMu, index.LanMu);
    ids.insert(ids.end(), index.LanMu.begin(), index.LanMu.end());
  }
  return ids;
}

// ---- The kinds ----------------------------------------------------------------------------------

template <typename TIndex>
void TDeriveJob::MapIssueNumbers(TIndex& index) {
  if (index.QiHao > 0) index.QiHao = MapValue(gyQiHao, index.QiHao);
  if (index.ZQiHao > 0) index.ZQiHao = MapValue(gyZQiHao, index.ZQiHao);
  // Compiled only for index types that have the field. It is an unsigned 16-bit number, so an
  // unmapped -1 is raised to 0, which this function treats as "no value", rather than wrapping to
  // 65535.
  if constexpr (requires { index.TiaoHao; })
    if (index.TiaoHao != 0) index.TiaoHao = uint16_t(std::max(0, MapValue(gyTiaoHao, index.TiaoHao)));
}

template <typename TIndex>
void TDeriveJob::MapGraphicLinks(TIndex& index, bool add) {
  // A single relation that cannot be mapped becomes -1, while the lists lose such entries
  // altogether.
  index.RelatedArticle = MapItem(asArticle, add, index.RelatedArticle);
  index.RelatedAdvert = MapItem(asAdvert, add, index.RelatedAdvert);
  MapItems(asPicture, add, index.RelatedPictures);
  MapItems(asTable, add, index.RelatedTables);
  MapItems(asFormat, add, index.RelatedFormats);
}

void TDeriveJob::ExportArticle(int32_t n, bool add) {
  TArticleIndex index;
  TTitleSections titles;
  TContentSections content;
  // Both parts have to be readable before anything is mapped, so a damaged article adds no related
  // items to the lists.
  if (!Reader->ReadArticleIndex(n, index, titles) || !Reader->LoadArticleContent(n, content, nullptr))
    return NoteUnreadable(asArticle);
  ClearDate(index.RiQi);
  // Related items first: the pictures and tables that the sections name join the lists here.
  MapItems(asPicture, add, index.RelatedPictures);
  MapItems(asTable, add, index.RelatedTables);
  MapItems(asFormat, add, index.RelatedFormats);
  index.RelatedAdvert = MapItem(asAdvert, add, index.RelatedAdvert);
  TTableImageList tables;
  MapTitles(titles);
  for (TSectionList& list : content) MapSections(list, tables);
  MapIssueNumbers(index);
  for (const auto& [item, ids] : ArticleValueFields(index)) MapValues(item, *ids);
  if (!Writer->AddArticle(index, titles, content[0], content[1], content[2], tables)) NoteAddFailure(asArticle);
}

void TDeriveJob::ExportPicture(int32_t n, bool add) {
  TPictureIndex index;
  TTitleSections titles;
  TSectionList description;
  if (!Reader->ReadPictureIndex(n, index, titles, &description)) return NoteUnreadable(asPicture);
  ClearDate(index.RiQi);
  TTableImageList tables;
  MapTitles(titles);
  MapSections(description, tables);
  MapGraphicLinks(index, add);
  MapIssueNumbers(index);
  // A negative value means that none is set, and it is left alone.
  if (index.SeCai >= 0) index.SeCai = MapValue(gySeCai, index.SeCai);
  for (const auto& [item, ids] : GraphicValueFields(index)) MapValues(item, *ids);
  TByteList picture, thumbnail;
  // Missing data counts as damage only when the reader says that the record should have some; a
  // record without picture data is stored with an empty one. The thumbnail is optional, and its
  // result is not looked at.
  if (!Reader->GetPictureData(n, picture) && Reader->HasContent(asPicture, n, true)) return NoteUnreadable(asPicture);
  Reader->GetThumbnailData(asPicture, n, thumbnail);
  if (!Writer->AddPicture(index, titles, description, tables, picture, thumbnail)) NoteAddFailure(asPicture);
}

void TDeriveJob::ExportTable(int32_t n, bool add) {
  TTableIndex index;
  TTitleSections titles;
  TSectionList description;
  if (!Reader->ReadTableIndex(n, index, titles, &description)) return NoteUnreadable(asTable);
  ClearDate(index.RiQi);
  TTableImageList tables;
  MapTitles(titles);
  MapSections(description, tables);
  MapGraphicLinks(index, add);
  MapIssueNumbers(index);
  for (const auto& [item, ids] : GraphicValueFields(index)) MapValues(item, *ids);
  TByteList data, thumbnail;
  // As with pictures, empty data is accepted unless the record is known to have content.
  if (!Reader->GetTableData(n, data) && Reader->HasContent(asTable, n, true)) return NoteUnreadable(asTable);
  Reader->GetThumbnailData(asTable, n, thumbnail);
  if (!Writer->AddTable(index, titles, description, data, tables, thumbnail)) NoteAddFailure(asTable);
}

void TDeriveJob::ExportAdvert(int32_t n, bool add) {
  TAdvertIndex index;
  TTitleSections titles;
  TContentSections content;
  if (!Reader->ReadAdvertIndex(n, index, titles) || !Reader->LoadAdvertContent(n, content, nullptr))
    return NoteUnreadable(asAdvert);
  ClearDate(index.RiQi);
  // Taken before RelatedArticle is mapped below, because the article is read from the source by
  // its old number.
  const TIntegerList columnIds = ColumnIdsOf(index.RelatedArticle >= 0 ? TIntegerList{index.RelatedArticle} : TIntegerList{});
  TTableImageList tables;
  MapTitles(titles);
  for (TSectionList& list : content) MapSections(list, tables);
  index.RelatedArticle = MapItem(asArticle, add, index.RelatedArticle);
  MapItems(asFormat, add, index.RelatedFormats);
  MapItems(asPicture, add, index.RelatedPictures);
  MapItems(asTable, add, index.RelatedTables);
  MapIssueNumbers(index);
  if (index.SeCai >= 0) index.SeCai = MapValue(gySeCai, index.SeCai);
  if (index.DaXiao >= 0) index.DaXiao = MapValue(gyDaXiao, index.DaXiao);
  for (const auto& [item, ids] : AdvertValueFields(index)) MapValues(item, *ids);
  if (!Writer->AddAdvert(index, columnIds, titles, content[0], content[1], content[2], tables))
    NoteAddFailure(asAdvert);
}

void TDeriveJob::ExportFormat(int32_t n, bool add) {
  TFormatIndex index;
  if (!Reader->ReadFormatIndex(n, index)) return NoteUnreadable(asFormat);
  ClearDate(index.RiQi);
  const TIntegerList columnIds = ColumnIdsOf(index.RelatedArticles);
  // Decided on the areas as the source has them. The loop below may remove them all, yet the page
  // file would still carry its links and need rewriting.
  const bool linked = index.PictureWidth == 0 || index.PictureHeight == 0 || !index.Areas.empty();
  MapItems(asArticle, add, index.RelatedArticles);
  MapItems(asPicture, add, index.RelatedPictures);
  MapItems(asTable, add, index.RelatedTables);
  MapItems(asAdvert, add, index.RelatedAdverts);
  // Areas of articles that the new group lacks go, with their area files.
  TArticleRectList areas;
  std::vector<std::string> areaFiles;
  for (size_t i = 0; i < index.Areas.size(); ++i) {
    TArticleRect area = index.Areas[i];
    area.ArticleNo = MapItem(asArticle, false, area.ArticleNo);
    if (area.ArticleNo < 0) continue;
    areas.push_back(area);
    if (i < index.AreaFiles.size()) areaFiles.push_back(index.AreaFiles[i]);
  }
  // AreaFiles runs parallel to Areas, so the filtered list replaces it when there was a file for
  // each area; a shorter list is left alone. The comparison needs the old Areas, which is why they
  // are replaced afterwards.
  if (index.AreaFiles.size() >= index.Areas.size()) index.AreaFiles = std::move(areaFiles);
  index.Areas = std::move(areas);
  MapIssueNumbers(index);
  if (index.SeCai >= 0) index.SeCai = MapValue(gySeCai, index.SeCai);
  for (const auto& [item, ids] : FormatValueFields(index)) MapValues(item, *ids);

  // The page file goes through a folder of this run below the work folder, where it is
  // rewritten before the writer stores it.
  std::string name;
  // Group and record number together keep the file names apart within the run. name is filled by
  // the reader, and an empty one is taken to mean that the page has no file.
  Reader->ExportFormatFile(n, nullptr, PageFolder + "G" + std::to_string(GroupIndex) + "P" + std::to_string(n), name);
  std::string pageFile;
  if (!name.empty()) {
    const std::string path = PageFolder + name + ".PDF";
    if (linked) RewritePageLinks(path, n);
    pageFile = "EXPORT" + Hex8(Writer->GetGroupId()) + "/" + name;
  }
  TByteList picture, thumbnail;
  Reader->GetFormatData(n, picture);
  Reader->GetThumbnailData(asFormat, n, thumbnail);
  if (!Writer->AddFormat(index, columnIds, pageFile, picture, thumbnail)) NoteAddFailure(asFormat);
  std::error_code ec;
  // The page file is removed once AddFormat has returned, so the pages do not pile up in the work
  // folder. Without a page file there is nothing to delete, and ec takes up the error.
  fs::remove(platform::GbkPathToLocal(PageFolder + name + ".PDF"), ec);
}

// A page file whose links cannot all be rewritten is still stored: its page picture and areas
// stay useful. The message names the source page.
void TDeriveJob::RewritePageLinks(const std::string& fileName, int32_t page) {
  TPageLinkReport report;
  const std::string source = Reader->Folder + " " + ItemKindTable[asFormat].Name + std::to_string(page);
  // Links are mapped without adding: an article that is not part of the new group comes back as
  // unmapped.
  if (!RewritePageFileLinks(fileName, [this](int32_t n) { return MapItem(asArticle, false, n); }, report))
    AddMessage(Gbk("版面文件中的文章链接无法改写:") + source);
  else if (report.TooLong > 0)
    AddMessage(Gbk("版面文件中有") + std::to_string(report.TooLong) + Gbk("处文章链接容不下新的文章号，已被清除:") +
               source);
}

// ---- The worker -----------------------------------------------------------------------------------

TDeriveThread::TDeriveThread(std::unique_ptr<TDeriveJob> job) : job_(std::move(job)) {
  // Runs on the thread that creates this object, so the collector and the global lists are read
  // there and not during Execute.
  job_->TakeSnapshot();
  // The new hooks hold copies of the dialog's hooks. Calling through job_->Hooks instead would
  // lead a hook back into itself once it is replaced below.
  TDeriveHooks dialog = job_->Hooks;
  TDeriveHooks& hooks = job_->Hooks;
  hooks.Cancelled = [this] { return Terminated() || Status != tsNormal; };
  hooks.Message = [this](const std::string& text) { AddMessage(text); };
  // The inner lambda refers to text and step by reference, which requires Synchronize to return
  // only after the call has been made. A hook the dialog left empty stays empty, and the job then
  // skips it.
  if (dialog.Step) hooks.Step = [step = dialog.Step](const std::string& text) { Synchronize([&] { step(text); }); };
  if (dialog.Path) hooks.Path = [path = dialog.Path](const std::string& text) { Synchronize([&] { path(text); }); };
  if (dialog.Progress)
    hooks.Progress = [progress = dialog.Progress](int total, int done) { Synchronize([&] { progress(total, done); }); };
}

TDeriveThread::~TDeriveThread() = default;

void TDeriveThread::Execute() {
  const bool complete = job_->Run();
  uint8_t expected = tsNormal;
  // The exchange takes place only while the status is still tsNormal, so a status set during the
  // run, which also stops the job through Cancelled, is not overwritten with tsError.
  if (!complete) Status.compare_exchange_strong(expected, tsError);
}
