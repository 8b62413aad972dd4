#pragma once
// The static web site: the archive of the chosen data groups written as a folder of HTML pages,
// style sheets, pictures and page files from the user's HTML templates, which a web server can
// serve as they are. Nothing is uploaded.
//
// Layout of a site (relative to the target folder; Kind is a kind's English name, GGGGGGGG a group
// id in eight hexadecimal digits, key a summary item's pinyin key, HHH/NNNNNN a number as HexPath
// gives it):
//
//   Default.htm                               template Default
//   Images/Images/...                         the template folder's Images tree, BackPict.jpg
//   Kind/ItemStyle.css                        the kind's style sheet
//   Kind/Index.htm, Header.htm, Foot.htm, MenuFoot.htm
//   Kind/Trees/ItemTrees.htm                  the kind's tree index (ItemTrees + TreeChildren)
//   Kind/Trees/key/NNNNNN.htm                 tree pages, numbered from 1
//   Kind/Trees/key/Children/NNNNNN.htm        children pages, numbered from 1
//   Kind/Menus/key/HHH/NNNNNN/Index.htm       forwards to the item at a menu position
//   Kind/Menus/key/HHH/NNNNNN/NNNNNN.htm      menu list pages, numbered from 1
//   Kind/Contents/GGGGGGGG/HHH/NNNNNN.htm     one page per item
//   Images/Fonts|Picture|Table|Format/GGGGGGGG/HHH/NNNNNN.*   self-made characters and pictures
//   Images/Portable/GGGGGGGG/HHH/NNNNNN.pdf   page files, Page.htm beside them
//
// Pages name each other by numbers that every writer derives the same way: a tree node by its
// place in a pre-order walk of its whole merged tree, a value by its index in the merged value
// list, an item by its group and record number, a page by its number from 1.
//
// Every text taken from a data group (captions, values, names) is escaped for HTML and for a
// single-quoted or double-quoted script string before it joins a page (SiteText). All generated
// text is GBK.

#include "dataaccess/DataInfo.h"
#include "foundation/CountedLists.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"
#include "render/ItemHtml.h"
#include "render/TemplateTags.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TSitePage;

// ---- Naming -------------------------------------------------------------------------------------

// IntToHex(n shr 12, 3) + separator + IntToHex(n, 6), upper case; a number of more than six digits
// keeps them all.
std::string HexPath(int32_t n, const std::string& separator);
// Kind/Contents/GGGGGGGG/HHH/NNNNNN.htm with the separator; empty for n < 0.
std::string ContentFileName(TArticleState kind, int32_t groupId, const std::string& separator, int32_t n);
// Kind/Menus/key/HHH/NNNNNN/suffix.htm with the separator; empty for n < 0.
std::string MenuFileName(TArticleState kind, int item, const std::string& suffix,
                         const std::string& separator, int32_t n);
// A group id as eight upper-case hexadecimal digits of its unsigned value.
std::string GroupHex(int32_t groupId);

// The width of a kind page's index button: the caption's bytes x 6.25, rounded half to even, + 20.
int ItemButtonWidth(const std::string& caption);

// ---- Escaping -----------------------------------------------------------------------------------

// Text from a data group made safe for every place a site page puts it: HTML text, a double-quoted
// attribute, and a single- or double-quoted script string ("'" and "\" as character references).
std::string SiteText(std::string_view text);

// The text without HTML tags: "<" raises a depth, ">" lowers it and at depth 1 removes everything
// from the outer "<"; double-byte characters are taken whole.
std::string StripHtmlTags(const std::string& text);

// ---- Template attributes ------------------------------------------------------------------------

// The first value of the attribute (key compared without regard to case); the default only when
// the attribute is absent, so "Main=" gives an empty value.
std::string TagAttributeOrDefault(const TTemplateAttributes& attributes, const std::string& name,
                                  const std::string& defaultValue);
bool HasTagAttribute(const TTemplateAttributes& attributes, const std::string& name);
// The attribute read as a decimal number (leading blanks skipped, 0 when it is none).
int TagNumber(const TTemplateAttributes& attributes, const std::string& name, int defaultValue);
// " htmlName=\"value suffix\"" when the tag carries the attribute, else empty.
std::string TagAttributeHtml(const TTemplateAttributes& attributes, const std::string& name,
                             const std::string& htmlName, const std::string& suffix = "");
// prefix + <img src="Images/Images/value" border="0"extra> with value = the attribute (default
// name + ".gif"); empty when the value is empty.
std::string TagImageHtml(const TTemplateAttributes& attributes, const std::string& name,
                         const std::string& extra, const std::string& prefix = "");

// Script text: the lines joined by CRLF, every line after the first indented by leftSpace plus its
// own offset.
struct TScriptLine {
  int Offset;
  std::string Text;
};
std::string ScriptText(int leftSpace, const std::vector<TScriptLine>& lines);
using TScript = std::vector<TScriptLine>;
// Scripts one after another.
TScript JoinScripts(std::initializer_list<TScript> scripts);
// The pages' IntToHex(Value,Width), and OrderString(Value) that builds on it.
const TScript& IntToHexScript();
const TScript& OrderStringScript();

// ---- Page files ---------------------------------------------------------------------------------

// Rewrites in place every article link of a page file ("http://" + loopback host + "/a/" + decimal
// article number, up to the ")" that ends the PDF string) to "Page.htm?URL=" + the number in six
// hexadecimal digits, padded with zero bytes to the link's old length: the file keeps its size and
// its cross-reference offsets. Only a link of digits (and zero padding) closed by ")" within a few
// bytes is touched. beforeFirst runs once, before the first link is rewritten. The number of links
// rewritten; -1 when the file cannot be mapped.
int RewriteSitePdfLinks(const std::string& fileName, const std::function<void()>& beforeFirst,
                        std::vector<std::string>* unfit = nullptr);

// ---- What a run reads of the program -------------------------------------------------------------

// The settings and lists of the program that a run of the job reads, taken on the user-interface
// thread before the run starts, so that the worker reads none of them while it runs: it opens the
// groups from their entries here, and the HTML writers follow the settings here. The catalogue's
// trees and value lists are walked where they are (the search does the same).
struct TWebSiteSnapshot {
  struct TGroup {
    int32_t GroupId = 0;
    std::string Name;
    bool InUse = false;
    uint16_t FileMask = 0;
    std::array<int32_t, ItemKindCount> ItemCounts{};
    TGroupSource Source;  // what the worker opens the group from
  };
  TSystemParam Settings;
  std::string ProductTitle;
  TBitSet40 EditionFeatures;
  std::vector<TArticleStateProp> Kinds;  // by kind: names and measure words
  std::vector<std::vector<std::string>> Captions;  // by kind, by summary-item row
  TGaiYaoItemList CatalogueItems;
  std::vector<TGroup> Groups;  // the installed groups, in list order

  const TGroup* FindGroup(int32_t groupId) const;
  const std::string& Caption(int row, TArticleState kind) const { return Captions[kind][static_cast<size_t>(row)]; }
};

// The snapshot from the program's state as it stands.
TWebSiteSnapshot TakeWebSiteSnapshot();

// ---- The job ------------------------------------------------------------------------------------

// One run of publishing. The worker (WebSiteThread.h) sets the callbacks to reach its dialog; tests
// run it directly.
class TWebSiteJob {
 public:
  // Takes the snapshot of the program's state (TakeSnapshot).
  TWebSiteJob();

  TIntegerList DataGroups;  // chosen groups; empty: every installed group
  std::function<void(int32_t max, int32_t position)> OnProgress;
  std::function<void(const std::string& relativeName)> OnCurrentFile;
  std::function<void(const std::string& message)> OnMessage;
  // Status of the running worker: not 0 stops every loop. Terminated: the worker was told to stop.
  std::function<bool()> Stopped;
  std::function<bool()> Terminated;

  void SetBaseAddress(const std::string& address);
  void SetTemplatePath(const std::string& folder);
  void SetTargetPath(const std::string& folder);
  const std::string& BaseAddress() const { return baseAddress_; }
  const std::string& TargetPath() const { return targetPath_; }

  // Takes the program's state anew; on the user-interface thread, before Execute.
  void TakeSnapshot() { site_ = TakeWebSiteSnapshot(); }

  void Execute();
  // The run stopped because the target's disk was full, or its files could not be made lasting at
  // its end; one message said so.
  bool Failed() const { return diskFull_ || diskFailed_; }

  TKindSet Kinds = 0;
  int32_t Max = 1;
  int32_t Position = 0;
  std::string CurrentFile;

  // Parts of the run, public for their tests.
  void CollectSiteKinds();
  void StepProgress();
  // The template name + ".htm" of the template folder; without a template folder, of the program's
  // own template set.
  bool LoadTemplate(const std::string& name, std::string& text) const;

 private:
  // Frame of every page: announce, save under the target folder, report a failure, count.
  void SetCurrentFile(const std::string& relativeName);
  void SavePage(const std::string& text);
  bool IsStopped() const { return diskFull_ || (Stopped && Stopped()); }
  bool IsTerminated() const { return diskFull_ || (Terminated && Terminated()); }
  void AddMessage(const std::string& message);
  // A file below the target folder that could not be written: reported by name, or, when the disk
  // is full, the run stops with one message that says so.
  void WriteFailed(const std::string& relativeName, int64_t size = 0);
  // Every page and file of the run, written in one batch of saves.
  void Publish();
  // The batch's saves failed at the end of the run, with the system's error number.
  void SavesFailed(int error);
  void CountMaximum(const std::vector<int32_t>& groups);
  std::vector<int32_t> PublishedGroups() const;
  const TSearchList* Selection() const { return &selection_; }
  QString TemplateRoot() const;
  void CopyTemplateImages(const std::string& folder);
  void WriteStyleSheets();
  void SaveTemplatePage(const std::string& text, const std::string& name);
  void WriteKindPages(TArticleState kind, const std::string& name, const std::string& text);
  void WriteFootPage(TArticleState kind, const std::string& text);
  // The part of a page's tag context that every page of the run shares.
  void FillSitePage(TSitePage& page, TArticleState kind);
  std::string BackgroundPicture();

  // Summary items the tree index lists for a kind: rows 1 to 37 but 28, of types 1 to 5, available;
  // the advert kind's 分类 stands for 广告分类.
  std::vector<int> ListedItems(TArticleState kind) const;
  // Rows 1 to 37 of types 1 to 5 available for the kind.
  std::vector<int> PublishedItems(TArticleState kind) const;

  // Trees (WebSiteTrees.cpp).
  struct TTreeRun;
  bool NodeHasItems(const TIndexTreeNode* node, TArticleState kind);
  bool IsLastWithItems(const TIndexTreeNode* node, TArticleState kind);
  bool HasChildWithItems(const TIndexTreeNode* node, TArticleState kind);
  std::string BranchGlyphs(const TIndexTreeNode* node, const TTemplateAttributes& attributes,
                           TArticleState kind);
  void WriteItemTrees(TArticleState kind, const std::string& treesText, const std::string& childrenText);
  void WriteTreeList(TArticleState kind, int item, const std::string& listText, const std::string& childText);
  void WriteTreePages(TTreeRun& run);
  std::string TreePageList(TTreeRun& run, const TTemplateAttributes& attributes, int page);
  std::string TreeEntries(TTreeRun& run, const TTemplateAttributes& attributes, int page, const std::string& sep);
  std::string PagingBar(TTreeRun& run, const TTemplateAttributes& attributes, int page, const std::string& sep);
  void WriteChildrenPage(TTreeRun& run, const TIndexTreeNode* node, const std::string& container);
  std::string ChildLines(TTreeRun& run, const TIndexTreeNode* node, const std::string& container,
                         const TTemplateAttributes& attributes);
  std::string IndexTreeList(TArticleState kind, const TTemplateAttributes& attributes, int& lastItem);
  std::string TreeFunctions(TArticleState kind, const TTemplateAttributes& attributes, const TTreeRun* run);

  // Menus (WebSiteMenus.cpp).
  void WriteMenus(TArticleState kind, const std::string& indexText, const std::string& listText);
  void WriteMenuIndex(TArticleState kind, int item, int32_t number, const TItemIndexList& items,
                      const std::string& text);
  void WriteMenuLists(TArticleState kind, int item, int32_t number, const TItemIndexList& items,
                      const std::string& valueText, const std::string& text);
  bool GroupTakesPart(int32_t groupId) const;
  // FieldAvailableFor on any search surface, with the dictionaries that free text needs looked for
  // in the snapshot's groups rather than in the installed list.
  bool RowSearchable(TArticleState kind, int row) const;
  std::string FieldValuesHtml(const TParagraphSections& paragraphs);
  void SetGroupFolders(int32_t groupId);
  // Makes the group current on the worker from its entry in the snapshot; false when the snapshot
  // has none.
  bool OpenGroup(int32_t groupId);
  // Where the element writers put a page's files, and how they name them.
  THtmlFiles PageFiles();

  // Content pages (WebSiteContent.cpp).
  void WriteGroupContents(int32_t groupId, const std::string& contentText, const std::string& pageText);
  void WriteContentPage(TArticleState kind, int32_t n, const std::string& text);
  void WritePageFiles(int32_t groupId, const std::string& pageText);
  void WritePageTemplate(const std::string& fileName, const std::string& pageText);
  void BuildDateMenuRefs();
  std::string DateMenuRef(TArticleState kind, int32_t groupId, int32_t n) const;

  TWebSiteSnapshot site_;
  std::string baseAddress_;
  std::string templatePath_;
  std::string targetPath_;
  TSearchList selection_;
  std::array<int32_t, ItemKindCount> startNode_{};
  std::string fontsFolder_, pictureFolder_, tableFolder_, formatFolder_;
  std::string backgroundName_;  // the saved background picture, once saved
  bool backgroundTried_ = false;
  bool diskFull_ = false;
  bool diskFailed_ = false;  // the saves of the run could not be made lasting at its end
  std::unordered_map<const TIndexTreeNode*, bool> hasItems_;  // NodeHasItems of the current kind
  TArticleState hasItemsKind_ = asArticle;
  // "position,RiQi/HHH/NNNNNN" of an item, keyed by (kind, group, item).
  std::unordered_map<uint64_t, std::string> dateMenuRefs_;
};
