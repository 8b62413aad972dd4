/*
 * Publishes a set of record groups as a static web site: it names the files, escapes text, fills
 * in page templates and writes the results below a target folder. Execute wraps one Publish run in
 * a save batch. Publish settles which kinds and groups take part, estimates the progress maximum,
 * then copies images and writes style sheets, trees, menus, kind pages and finally the contents of
 * each group. Page writers name their file with SetCurrentFile, expand the template against a page
 * object from FillSitePage and hand the text to SavePage, which also moves the progress. The flag
 * diskFull_ is shared by the failure paths, so a full disk is reported once.
 */
#include "webout/WebSite.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "render/DisplaySettings.h"
#include "render/HtmlText.h"
#include "render/ItemHtml.h"
#include "render/OutputFiles.h"
#include "webout/WebSitePieces.h"
#include "webout/WebSiteTags.h"
#include "foundation/SummaryItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

using website::Blanks;
using website::kCrlf;
using website::SaveErrorText;

namespace {

// Pads with zeros on the left to at least the given digits. A longer number keeps all its digits,
// so the width is a minimum and nothing is cut off.
std::string Hex(uint32_t value, int digits) {
  std::string text = CardinalToRadix(value, 0, '0', 16);
  if (text.size() < static_cast<size_t>(digits)) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

}  // namespace

// ---- Naming -------------------------------------------------------------------------------------

std::string HexPath(int32_t n, const std::string& separator) {
  // The folder part is the number divided by 4096, so one folder holds at most 4096 consecutive
  // numbers. With "/" as separator, 5000 (hex 1388) gives "001/001388". OrderStringScript builds
  // the same path in the browser, so the two have to change together.
  return Hex(static_cast<uint32_t>(n) >> 12, 3) + separator + Hex(static_cast<uint32_t>(n), 6);
}

// The cast makes a negative id its 32-bit pattern, which still fits the eight digits.
std::string GroupHex(int32_t groupId) { return Hex(static_cast<uint32_t>(groupId), 8); }

std::string ContentFileName(TArticleState kind, int32_t groupId, const std::string& separator, int32_t n) {
  // A negative number stands for no page and gives an empty name, so a caller has to test for that
  // before using the name as a link or file.
  if (n < 0) return {};
  return ItemKindTable[kind].EnglishName + separator + "Contents" + separator + GroupHex(groupId) +
         separator + HexPath(n, separator) + ".htm";
}

std::string MenuFileName(TArticleState kind, int item, const std::string& suffix,
                         const std::string& separator, int32_t n) {
  if (n < 0) return {};
  return ItemKindTable[kind].EnglishName + separator + "Menus" + separator + SummaryItemTable[item].Key +
         separator + HexPath(n, separator) + separator + suffix + ".htm";
}

int ItemButtonWidth(const std::string& caption) {
  // The length is in bytes, so a two-byte GBK character counts as two. With the default rounding
  // mode halves go to the even number: 2 bytes give 12.5, rounded to 12, and a width of 32; 6
  // bytes give 37.5, rounded to 38, and a width of 58.
  return static_cast<int>(std::nearbyint(static_cast<double>(caption.size()) * 6.25)) + 20;
}

// ---- Escaping -----------------------------------------------------------------------------------

std::string SiteText(std::string_view text) {
  // The general escaping runs first, so the "&" of the two entities added below does not pass
  // through it again.
  const std::string html = HtmlText(text);
  std::string result;
  result.reserve(html.size());
  for (size_t i = 0; i < html.size();) {
    // Steps by whole GBK characters, because the second byte of a two-byte character can have the
    // value of a backslash. Testing single bytes would replace half of such a character and garble
    // the text.
    const size_t length = GbkCharLength(html, i);
    if (length == 1 && html[i] == '\'') {
      result += "&#39;";
    } else if (length == 1 && html[i] == '\\') {
      result += "&#92;";
    } else {
      result.append(html, i, length);
    }
    i += length;
  }
  return result;
}

// Tag text is first copied like any other, and cut off again when its outermost "<" is closed.
// Nested brackets go as one piece: "a<b<c>d>e" becomes "ae". If the outermost "<" is never closed,
// everything from it onwards stays, and a ">" outside a tag is ordinary text.
std::string StripHtmlTags(const std::string& text) {
  std::string result;
  int depth = 0;
  size_t open = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = GbkCharLength(text, i);
    if (length == 1 && text[i] == '<') {
      if (depth == 0) open = result.size();
      ++depth;
    } else if (length == 1 && text[i] == '>' && depth > 0) {
      if (--depth == 0) {
        // Here open is a length of the result, not a position in the input; going back to it drops
        // the whole tag, and the closing ">" is skipped as well.
        result.resize(open);
        i += length;
        continue;
      }
    }
    result.append(text, i, length);
    i += length;
  }
  return result;
}

// ---- Template attributes ------------------------------------------------------------------------

namespace {

// The value of the first attribute named name; false when there is none. A bare attribute (no
// "=") is present with an empty value.
bool FindAttribute(const TTemplateAttributes& attributes, const std::string& name, std::string& value) {
  // The first match wins, so a repeated attribute has no effect. Names are compared without blanks
  // around them and without regard to letter case, while the value keeps its blanks exactly as
  // written.
  for (const std::string& attribute : attributes) {
    const size_t equals = attribute.find('=');
    const std::string key = attribute.substr(0, equals);
    if (!SameTextNoCase(TrimBlanksAndTabs(key), name)) continue;
    value = equals == std::string::npos ? std::string() : attribute.substr(equals + 1);
    return true;
  }
  return false;
}

}  // namespace

std::string TagAttributeOrDefault(const TTemplateAttributes& attributes, const std::string& name,
                                  const std::string& defaultValue) {
  std::string value;
  // The default replaces only a missing attribute. One that is present but empty returns the empty
  // text, and TagImageHtml uses that to let a template switch a picture off.
  return FindAttribute(attributes, name, value) ? value : defaultValue;
}

bool HasTagAttribute(const TTemplateAttributes& attributes, const std::string& name) {
  std::string value;
  return FindAttribute(attributes, name, value);
}

// The default is for a missing attribute only; a value without leading digits gives 0. Reading
// stops at the first character that is no digit, so "12px" gives 12.
int TagNumber(const TTemplateAttributes& attributes, const std::string& name, int defaultValue) {
  std::string value;
  if (!FindAttribute(attributes, name, value)) return defaultValue;
  size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  int64_t number = 0;
  // Checking the bound before each step limits the result to nine digits, which fit an int:
  // "1234567890" gives 123456789.
  for (; i < value.size() && IsAsciiDigit(value[i]) && number < 100000000; ++i) number = number * 10 + (value[i] - '0');
  return static_cast<int>(negative ? -number : number);
}

std::string TagAttributeHtml(const TTemplateAttributes& attributes, const std::string& name,
                             const std::string& htmlName, const std::string& suffix) {
  std::string value;
  if (!FindAttribute(attributes, name, value)) return {};
  return " " + htmlName + "=\"" + value + suffix + "\"";
}

std::string TagImageHtml(const TTemplateAttributes& attributes, const std::string& name,
                         const std::string& extra, const std::string& prefix) {
  const std::string value = TagAttributeOrDefault(attributes, name, name + ".gif");
  if (value.empty()) return {};
  return prefix + "<img src=\"Images/Images/" + value + "\" border=\"0\"" + extra + ">";
}

// The first line gets no indentation and its Offset is not used, since it continues wherever the
// caller places the text. Each later line is indented by leftSpace plus its own Offset.
std::string ScriptText(int leftSpace, const std::vector<TScriptLine>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kCrlf + Blanks(leftSpace + lines[i].Offset);
    text += lines[i].Text;
  }
  return text;
}

TScript JoinScripts(std::initializer_list<TScript> scripts) {
  TScript joined;
  for (const TScript& script : scripts) joined.insert(joined.end(), script.begin(), script.end());
  return joined;
}

const TScript& IntToHexScript() {
  static const TScript script = {{0, "function IntToHex(Value,Width)"},
                                 {2, "{"},
                                 {4, "ValStr=Value.toString(16);"},
                                 {4, "while (ValStr.length<Width)"},
                                 {6, "ValStr=\"0\"+ValStr;"},
                                 {4, "return(ValStr.toUpperCase());"},
                                 {2, "}"}};
  return script;
}

// The function calls IntToHex, so a page that carries this script needs IntToHexScript too.
const TScript& OrderStringScript() {
  static const TScript script = {{0, "function OrderString(Value)"},
                                 {2, "{"},
                                 {4, "return(IntToHex(Value>>12,3)+\"/\"+IntToHex(Value,6));"},
                                 {2, "}"}};
  return script;
}

// ---- The job: parameters, progress, templates ---------------------------------------------------

TWebSiteJob::TWebSiteJob() { TakeSnapshot(); }

void TWebSiteJob::SetBaseAddress(const std::string& address) {
  baseAddress_ = address;
  if (!baseAddress_.empty() && baseAddress_.back() != '/') baseAddress_ += '/';
}

void TWebSiteJob::SetTemplatePath(const std::string& folder) { templatePath_ = AddPathDelimiter(folder); }
void TWebSiteJob::SetTargetPath(const std::string& folder) { targetPath_ = AddPathDelimiter(folder); }

void TWebSiteJob::AddMessage(const std::string& message) {
  if (OnMessage) OnMessage(message);
}

void TWebSiteJob::SetCurrentFile(const std::string& relativeName) {
  CurrentFile = relativeName;
  if (OnCurrentFile) OnCurrentFile(relativeName);
}

// Writes to CurrentFile, so SetCurrentFile has to come first. Progress moves on even after a
// failed write, which keeps the count in line with the pages attempted.
void TWebSiteJob::SavePage(const std::string& text) {
  if (!WriteFileIfChanged(targetPath_ + CurrentFile, text)) WriteFailed(CurrentFile, int64_t(text.size()));
  StepProgress();
}

// Once the disk is known to be full, later failures stay silent, as the remaining files would
// otherwise bring a message each. Other failures are reported file by file.
void TWebSiteJob::WriteFailed(const std::string& relativeName, int64_t size) {
  if (diskFull_) return;
  if (DiskIsFull(targetPath_, size)) {
    diskFull_ = true;
    AddMessage(DiskFullText(targetPath_));
  } else {
    AddMessage(SaveErrorText() + relativeName);
  }
}

void TWebSiteJob::StepProgress() {
  if (!OnProgress) return;
  ++Position;
  // The maximum is an estimate made before the run; if more steps come than were counted, it grows
  // along, so the position never exceeds it.
  if (Position > Max) Max = Position;
  // From 200 steps upwards only about every hundredth part is reported: with a maximum of 1000,
  // every tenth step. The last step is reported in any case.
  const int32_t step = static_cast<int32_t>(Max * 0.01);
  if (Max >= 200 && Position < Max && step > 0 && Position % step != 0) return;
  OnProgress(Max, Position);
}

QString TWebSiteJob::TemplateRoot() const {
  return templatePath_.empty() ? QStringLiteral(":/res/SITE/")
                               : QString::fromStdString(platform::GbkPathToLocal(templatePath_));
}

// The text is cleared first, so it is empty after a failure. An existing but empty file still
// returns true, which is why Publish tests some templates for emptiness as well.
bool TWebSiteJob::LoadTemplate(const std::string& name, std::string& text) const {
  text.clear();
  QFile file(TemplateRoot() + QString::fromStdString(platform::GbkPathToLocal(name)) + ".htm");
  if (!file.open(QIODevice::ReadOnly)) return false;
  text = file.readAll().toStdString();
  return true;
}

std::string TWebSiteJob::BackgroundPicture() {
  if (!backgroundTried_) {
    // Set before the attempt, so a failure is not repeated, or reported again, for each page that
    // asks. Later calls return the remembered name, which stays empty after a failure.
    backgroundTried_ = true;
    const std::string relative = "Images\\Images\\BackPict.jpg";
    const QImage& picture = *site_.Settings.BackPicture;
    // A complete picture already in the target folder is reused without being encoded again. A
    // missing source picture is no error and leaves the name empty.
    if (OutputFileComplete(targetPath_ + relative) || SaveAsJpeg(picture, targetPath_ + relative))
      backgroundName_ = "Images/Images/BackPict.jpg";
    else if (!picture.isNull())
      WriteFailed(relative);
  }
  return backgroundName_;
}

void TWebSiteJob::FillSitePage(TSitePage& page, TArticleState kind) {
  // The page keeps a pointer into the job, and the callback below captures the job itself, so a
  // page must not outlive the job that filled it.
  page.Site = &site_;
  page.BaseAddress = baseAddress_;
  page.Kind = kind;
  page.BackgroundPicture = [this] { return BackgroundPicture(); };
}

// ---- The job: what is published -----------------------------------------------------------------

std::vector<int32_t> TWebSiteJob::PublishedGroups() const {
  // An empty DataGroups means all groups. Ids the snapshot does not know drop out here, so
  // CountMaximum can use the result of FindGroup without a null test.
  std::vector<int32_t> groups;
  for (const TWebSiteSnapshot::TGroup& group : site_.Groups)
    if (DataGroups.empty() || IndexOfInteger(DataGroups, group.GroupId) >= 0) groups.push_back(group.GroupId);
  return groups;
}

// A kind counts when the edition offers it and at least one chosen group in use has both its index
// file and its content file. Both bits must come from the same group; an index in one group and
// contents in another do not add up.
void TWebSiteJob::CollectSiteKinds() {
  Kinds = 0;
  std::vector<int32_t> ids = DataGroups;
  if (ids.empty())
    for (const TWebSiteSnapshot::TGroup& group : site_.Groups)
      if (group.InUse) ids.push_back(group.GroupId);
  for (const int32_t id : ids) {
    const TWebSiteSnapshot::TGroup* group = site_.FindGroup(id);
    if (!group || !group->InUse) continue;
    const uint16_t mask = group->FileMask;
    for (int k = 0; k < ItemKindCount; ++k) {
      const TArticleStateProp& kind = site_.Kinds[static_cast<size_t>(k)];
      if (site_.EditionFeatures.Contains(kind.FeatureBit) && (mask >> kind.IndexFileId & 1) &&
          (mask >> kind.ContentFileId & 1))
        Kinds |= KindBit(static_cast<TArticleState>(k));
    }
  }
}

std::vector<int> TWebSiteJob::PublishedItems(TArticleState kind) const {
  std::vector<int> rows;
  for (int row = 1; row <= IndexedItemCount; ++row) {
    const TSummaryItemType type = SummaryItemTable[static_cast<size_t>(row)].ItemType;
    // The range test relies on the order of the enumerators from sitTree to sitValueList; a type
    // inserted between them would be published too.
    if (type >= sitTree && type <= sitValueList && FieldAvailableFor(kind, row, 0, Selection()))
      rows.push_back(row);
  }
  return rows;
}

// Applies the same filter as PublishedItems, but leaves out gyGGFenLei and returns the rows as
// mapped by DisplayRow, so the two lists are not interchangeable.
std::vector<int> TWebSiteJob::ListedItems(TArticleState kind) const {
  std::vector<int> rows;
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (row == gyGGFenLei) continue;
    const TSummaryItemType type = SummaryItemTable[static_cast<size_t>(row)].ItemType;
    if (type < sitTree || type > sitValueList || !FieldAvailableFor(kind, row, 0, Selection())) continue;
    rows.push_back(website::DisplayRow(kind, row));
  }
  return rows;
}

void TWebSiteJob::CountMaximum(const std::vector<int32_t>& groups) {
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = static_cast<TArticleState>(k);
    if (!(Kinds & KindBit(kind))) continue;
    // One style sheet and the four kind pages Index, Header, Foot and MenuFoot.
    Max += 5;
    startNode_[static_cast<size_t>(k)] = -1;
    for (const int row : PublishedItems(kind)) {
      Max += 1;
      // Types up to sitDate are counted through their catalogue tree, later ones through their
      // value list. Entries without an item of this kind in the selection add nothing.
      if (SummaryItemTable[static_cast<size_t>(row)].ItemType <= sitDate) {
        for (const TIndexTreeNode* node = CatalogueTreeOf(row); node; node = NextTreeNode(node))
          if (CountItemsOfKind(kind, node->Items, Selection()) >= 1) Max += 2;
      } else if (const TItemIndexStrings* values = CatalogueValueListOf(row)) {
        for (const TItemIndexString& value : *values)
          if (CountItemsOfKind(kind, value.Items.get(), Selection()) >= 1) Max += 2;
      }
    }
  }
  for (const int32_t id : groups) {
    const auto& counts = site_.FindGroup(id)->ItemCounts;
    // For example, 10 articles, 2 tables and 4 asFormat items add 10 + 4 + 12 = 26 with page
    // images switched on, and 10 + 4 + 4 = 18 without.
    Max += counts[asArticle] + counts[asAdvert] + counts[asPicture] + 2 * counts[asTable] +
           counts[asFormat] * (site_.Settings.PdfPageImages ? 3 : 1);
  }
}

// ---- The job: the run -----------------------------------------------------------------------------

// The pages are saved in one batch: one disk flush for the run instead of one per file. A run
// that stops early keeps the files it wrote whole, as a run that saves file by file would.
void TWebSiteJob::Execute() {
  platform::TSaveBatch saves;
  Publish();
  if (!saves.Finish()) SavesFailed(saves.Error());
}

// An error that appears only when the batch is finished belongs to no particular file, so the
// message names the target folder.
void TWebSiteJob::SavesFailed(int error) {
  if (diskFull_) return;
  if (error == ENOSPC || DiskIsFull(targetPath_)) {
    diskFull_ = true;
    AddMessage(DiskFullText(targetPath_));
  } else {
    diskFailed_ = true;
    AddMessage(SaveErrorText() + targetPath_);
  }
}

void TWebSiteJob::Publish() {
  Position = 0;
  // Starts at one, which matches the single Default page; CountMaximum adds the rest.
  Max = 1;
  selection_ = TSearchList();
  selection_.Groups = DataGroups;
  startNode_.fill(-1);
  // Kinds has to be settled before CountMaximum and the page loops, which all skip the kinds
  // missing from it.
  CollectSiteKinds();
  const std::vector<int32_t> groups = PublishedGroups();
  CountMaximum(groups);
  // The named object lives until Publish returns and so spans all the page writing below; an
  // unnamed temporary would end on this line.
  const TDisplaySettingsScope settings(site_.Settings);
  CopyTemplateImages("Images");
  WriteStyleSheets();

  std::string text, second;
  if (!IsStopped() && LoadTemplate("Default", text)) SaveTemplatePage(text, "Default");

  // The first pair of templates takes precedence; the second is tried only when one of the first
  // is missing or ItemTrees is empty. Without a full pair no tree pages are written, and the run
  // goes on.
  if (LoadTemplate("ItemTrees", text) && !text.empty() && LoadTemplate("TreeChildren", second)) {
    for (int k = 0; k < ItemKindCount && !IsStopped(); ++k)
      if (Kinds & KindBit(static_cast<TArticleState>(k))) WriteItemTrees(static_cast<TArticleState>(k), text, second);
  } else if (LoadTemplate("TreeList", text) && !text.empty() && LoadTemplate("ChildNodes", second)) {
    for (int k = 0; k < ItemKindCount && !IsStopped(); ++k) {
      const auto kind = static_cast<TArticleState>(k);
      if (!(Kinds & KindBit(kind))) continue;
      for (const int row : PublishedItems(kind)) {
        if (IsStopped()) break;
        WriteTreeList(kind, row, text, second);
      }
    }
  }

  if (LoadTemplate("MenuList", second) && !second.empty() && LoadTemplate("MenuIndex", text))
    for (int k = 0; k < ItemKindCount && !IsStopped(); ++k)
      if (Kinds & KindBit(static_cast<TArticleState>(k))) WriteMenus(static_cast<TArticleState>(k), text, second);

  const char* const kindPages[] = {"Index", "Header", "Foot", "MenuFoot"};
  for (const char* page : kindPages) {
    // A missing template skips just its own page; the other kind pages are still written.
    if (IsStopped() || !LoadTemplate(page, text)) continue;
    for (int k = 0; k < ItemKindCount && !IsStopped(); ++k) {
      const auto kind = static_cast<TArticleState>(k);
      if (!(Kinds & KindBit(kind))) continue;
      if (std::string(page) == "Foot")
        WriteFootPage(kind, text);
      else
        WriteKindPages(kind, page, text);
    }
  }

  if (IsTerminated()) return;
  std::string pageText;
  // The result is ignored on purpose of the call below: without this template pageText is simply
  // empty, whereas a missing Content template ends the run.
  LoadTemplate("Page", pageText);
  if (IsTerminated() || !LoadTemplate("Content", text)) return;
  BuildDateMenuRefs();
  for (const int32_t id : groups) {
    if (IsTerminated()) break;
    WriteGroupContents(id, text, pageText);
  }
}

void TWebSiteJob::CopyTemplateImages(const std::string& folder) {
  const QDir source(TemplateRoot() + QString::fromStdString(platform::GbkPathToLocal(folder)));
  for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (IsStopped()) return;
    const std::string name = platform::FromQString(entry.fileName());
    // Linked folders are not entered, so a link pointing back to a parent cannot make the
    // recursion endless.
    if (entry.isDir() && !entry.isSymLink()) {
      CopyTemplateImages(folder + "\\" + name);
    } else if (entry.isFile()) {
      QFile file(entry.filePath());
      // The source folder name is kept below the target's own Images folder: "a.gif" from the
      // template's Images lands in Images\Images\a.gif, the place TagImageHtml points to.
      const std::string relative = "Images\\" + folder + "\\" + name;
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray bytes = file.readAll();
      if (!WriteFileIfChanged(targetPath_ + relative, std::string_view(bytes.constData(), size_t(bytes.size()))))
        WriteFailed(relative, bytes.size());
    }
  }
}

void TWebSiteJob::WriteStyleSheets() {
  for (int k = 0; k < ItemKindCount && !IsStopped(); ++k) {
    const auto kind = static_cast<TArticleState>(k);
    if (!(Kinds & KindBit(kind))) continue;
    SetCurrentFile(ItemKindTable[kind].EnglishName + "\\ItemStyle.css");
    std::string css;
    BuildStyleSheet(kind, 0, css);
    SavePage(css);
  }
}

void TWebSiteJob::SaveTemplatePage(const std::string& text, const std::string& name) {
  SetCurrentFile(name + ".htm");
  TSitePage page;
  // This page is written once for the site, whatever Kinds holds; asArticle merely fills the
  // field.
  FillSitePage(page, asArticle);
  SavePage(ExpandTags(text, SitePageTags(), page));
}

// ---- Kind pages ---------------------------------------------------------------------------------

void TWebSiteJob::WriteKindPages(TArticleState kind, const std::string& name, const std::string& text) {
  SetCurrentFile(ItemKindTable[kind].EnglishName + "\\" + name + ".htm");
  TKindPage page;
  FillSitePage(page, kind);
  page.StartNode = startNode_[kind];
  page.Listed = ListedItems(kind);
  SavePage(ExpandTags(text, KindPageTags(), page));
}

void TWebSiteJob::WriteFootPage(TArticleState kind, const std::string& text) {
  // The foot has its own tag table and a plain TSitePage, so its template gets neither the start
  // node nor the item list that WriteKindPages supplies.
  SetCurrentFile(ItemKindTable[kind].EnglishName + "\\Foot.htm");
  TSitePage page;
  FillSitePage(page, kind);
  SavePage(ExpandTags(text, FootPageTags(), page));
}
