// The tree index of a kind in its two forms: one index page per kind that loads each summary
// item's tree pages into a hidden frame (templates ItemTrees and TreeChildren), or self-contained
// tree pages per summary item (templates TreeList and ChildNodes). Both walk the entries the same
// way, so that every link names the menu page the menu writer numbers alike.

#include "webout/WebSite.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/IndexFields.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "webout/WebSitePieces.h"
#include "webout/WebSiteTags.h"

#include <algorithm>

using website::Blanks;
using website::kCrlf;
using website::kScriptNewline;

namespace {

// Fills the column of a branch that has already ended, where a branch that goes on shows the
// VertLine picture.
const std::string& FullWidthSpace() {
  static const std::string text = platform::Gbk("　");
  return text;
}

// CSS class of a tree node by its kind byte.
std::string NodeClass(const TIndexTreeNode* node) {
  // The class does more than styling: with "Closed" appended it names the template attribute of
  // the node's picture, and the click script tests it for Root, Node and Leaf. Renaming one means
  // changing all three places.
  static const char* const kClasses[] = {"Root", "Node", "Node", "Leaf", "Article", "Catalog"};
  // Kind bytes of 6 and above lie outside the table and are treated as an ordinary Node.
  return node->Kind < 6 ? kClasses[node->Kind] : "Node";
}

// Counts all levels below the node but not the node itself, whether or not they have items.
// Ordinal is moved on by this number when a subtree is passed over, so that later nodes keep their
// place in the catalogue's numbering.
int32_t CountDescendants(const TIndexTreeNode* node) {
  int32_t count = 0;
  for (const TIndexTreeNode* child = node->FirstChild; child; child = child->Next)
    count += 1 + CountDescendants(child);
  return count;
}

// One entry of a value list: its name, its items and its index in the catalogue's list.
struct TValueEntry {
  // Points into the catalogue's list, which must stay unchanged during the run. Number is taken
  // before sorting, so the menu link does not depend on the order shown.
  const TItemIndexString* Value;
  int32_t Number;
};

}  // namespace

// The state of one summary item's tree, shared by all its pages and children pages. Entry, Next,
// Ordinal and Children run on from page to page and are not reset, so the pages have to be written
// in order and a run cannot be used twice.
struct TWebSiteJob::TTreeRun {
  TArticleState Kind = asArticle;
  int Item = 0;
  bool ListForm = false;   // self-contained tree pages (TreeList and ChildNodes)
  int Field = 0;           // position among the index page's summary items
  bool LastField = false;  // the last summary item of the index page
  // Both templates belong to the caller and are held by address, so they must outlive the run.
  const std::string* PageText = nullptr;
  const std::string* ChildText = nullptr;
  bool IsTree = true;
  const TIndexTreeNode* Next = nullptr;  // where the sibling walk goes on
  std::vector<TValueEntry> Values;
  // The entries to be shown on all pages together: top-level nodes with items, or the values left
  // after filtering. Entry counts those already written.
  int Count = 0;      // N
  int Entry = 0;      // e
  // Stays 1 until TreePageList has read the RowCount attribute from the template.
  int Pages = 1;      // P
  int RowCount = 0;
  // Position of the current node when the catalogue tree is walked parent first, nodes without
  // items included. It starts at -1 because it is raised before use, which gives the first node 0.
  int32_t Ordinal = -1;
  // Number of the children page begun last. It names the file and is also written into the
  // container that loads it.
  int Children = 0;   // c

  std::string Key() const { return SummaryItemTable[static_cast<size_t>(Item)].Key; }
  // The id of entry e without its I/A letter.
  std::string EntryId(int e) const {
    // Entry 3 is "RootChild3" in a self-contained page. Under the index page's summary item 2 it
    // is "RootChild2Child3", which continues the id of the container that IndexTreeList wrote for
    // that item.
    return ListForm ? "RootChild" + std::to_string(e) : "RootChild" + std::to_string(Field) + "Child" + std::to_string(e);
  }
};

// ---- Nodes with items ---------------------------------------------------------------------------

bool TWebSiteJob::NodeHasItems(const TIndexTreeNode* node, TArticleState kind) {
  // The cache holds the answers for one kind at a time and is emptied when another is asked for.
  // The selection is not part of the key, so the answers hold only while Selection() stays the
  // same.
  if (hasItemsKind_ != kind) {
    hasItems_.clear();
    hasItemsKind_ = kind;
  }
  if (const auto found = hasItems_.find(node); found != hasItems_.end()) return found->second;
  // A node counts when it has items itself or when some descendant has. The search stops at the
  // first child that qualifies, and each answer is kept, so the repeated questions about siblings
  // and ancestors do not walk the tree again.
  bool has = CountItemsOfKind(kind, node->Items, Selection()) >= 1;
  for (const TIndexTreeNode* child = node->FirstChild; child && !has; child = child->Next)
    has = NodeHasItems(child, kind);
  hasItems_[node] = has;
  return has;
}

// Nodes without items are not shown, so a node can be the last visible one although siblings
// follow it. Testing for a null Next instead would leave branch lines leading to nothing.
bool TWebSiteJob::IsLastWithItems(const TIndexTreeNode* node, TArticleState kind) {
  for (const TIndexTreeNode* later = node->Next; later; later = later->Next)
    if (NodeHasItems(later, kind)) return false;
  return true;
}

bool TWebSiteJob::HasChildWithItems(const TIndexTreeNode* node, TArticleState kind) {
  for (const TIndexTreeNode* child = node->FirstChild; child; child = child->Next)
    if (NodeHasItems(child, kind)) return true;
  return false;
}

// Builds the line pictures in front of a node: its own corner or tee, then one column per
// ancestor.
std::string TWebSiteJob::BranchGlyphs(const TIndexTreeNode* node, const TTemplateAttributes& attributes,
                                      TArticleState kind) {
  const std::string extra = " align=\"absmiddle\"";
  std::string text = TagImageHtml(attributes, IsLastWithItems(node, kind) ? "Bottom" : "Middle", extra);
  // The walk goes from the parent outwards and puts each column in front, so the outermost ends up
  // on the left. If the grandparent has later siblings and the parent has none, the result is a
  // vertical line, a full-width space and the node's own picture.
  for (const TIndexTreeNode* ancestor = node->Parent; ancestor; ancestor = ancestor->Parent)
    text = (IsLastWithItems(ancestor, kind) ? FullWidthSpace() : TagImageHtml(attributes, "VertLine", extra)) + text;
  return text;
}

// ---- The index page -----------------------------------------------------------------------------

std::string TWebSiteJob::IndexTreeList(TArticleState kind, const TTemplateAttributes& attributes, int& lastItem) {
  const int n = TagNumber(attributes, "LeftSpace", 6);
  const std::string root = TagAttributeOrDefault(attributes, "RootName", platform::Gbk("项目索引"));
  std::string text = "<div><nobr>";
  text += TagImageHtml(attributes, "RootOpened",
                       " id=\"IRoot\" class=\"Root\" alt=\"-\" border=\"0\" onclick=\"TreeNodeClicked(this)\"",
                       kCrlf + Blanks(n + 2));
  text += kCrlf + Blanks(n + 2) + "<a id=\"ARoot\" class=\"Root\" style=\"cursor:hand\" onclick=\"TreeNodeClicked(this)\">" +
          root + "</a>";
  text += kCrlf + Blanks(n) + "</nobr></div>";
  text += kCrlf + Blanks(n) + "<div id=\"RootChild\" style=\"display:\">";
  // The index page holds one closed node per summary item with an empty container. The entries
  // arrive later through the hidden frame when a node is opened.
  const std::vector<int> items = ListedItems(kind);
  for (size_t f = 0; f < items.size(); ++f) {
    const std::string id = "RootChild" + std::to_string(f);
    const std::string caption = SiteText(site_.Caption(items[f], kind));
    text += kCrlf + Blanks(n + 2) + "<div><nobr>";
    text += TagImageHtml(attributes, f + 1 == items.size() ? "Bottom" : "Middle", " align=\"absmiddle\"",
                         kCrlf + Blanks(n + 4));
    text += TagImageHtml(attributes, "NodeClosed",
                         " id=\"I" + id + "\" class=\"Node\" alt=\"+\" border=\"0\" onclick=\"TreeNodeClicked(this)\"");
    text += kCrlf + Blanks(n + 4) + "<a id=\"A" + id + "\" class=\"Node\" style=\"cursor:hand\" onclick=\"TreeNodeClicked(this)\">" +
            caption + "</a>";
    text += kCrlf + Blanks(n + 2) + "</nobr></div>";
    // Path and Page are read by the click script, which hands them to GotoPageOfTree. A summary
    // item starts at page 1 of its own folder.
    text += kCrlf + Blanks(n + 2) + "<div id=\"" + id + "Child\" Path=\"" +
            SummaryItemTable[static_cast<size_t>(items[f])].Key + "\" Page=\"1\" style=\"display:\">";
    text += kCrlf + Blanks(n + 2) + "</div>";
  }
  text += kCrlf + Blanks(n) + "</div><br>";
  text += kCrlf + Blanks(n) + "<iframe name=\"TempFrame\" id=\"TempFrame\" style=\"display:none\"></iframe>";
  // Tells WriteItemTrees which summary item closes the tree; -1 when there is none.
  lastItem = items.empty() ? -1 : items.back();
  return text;
}

// A null run asks for the scripts of the index page; otherwise they are those of a self-contained
// tree page. The two share most of the click handler and differ in how a branch's children are
// fetched.
std::string TWebSiteJob::TreeFunctions(TArticleState kind, const TTemplateAttributes& attributes, const TTreeRun* run) {
  const std::string& folder = ItemKindTable[kind].EnglishName;
  // A picture the template does not name falls back to the attribute's own name, for example
  // NodeClosed.gif.
  auto picture = [&](const char* name) { return TagAttributeOrDefault(attributes, name, std::string(name) + ".gif"); };
  const std::string src = "Sender.src=\"Images/Images/";
  // LastLeaf and LastBranch are the script's memory between clicks. LastBranch also marks the
  // container whose children are currently loaded.
  std::vector<TScriptLine> lines = {{0, "LastLeaf=null;"}, {0, "LastBranch=null;"}};
  const std::vector<TScriptLine> gotoPage = {
      {0, "function GotoPageOfTree(Path,Page)"},
      {2, "{"},
      {4, "document.all(\"TempFrame\").src=\"" + folder + "/Trees/\"+Path+\"/\"+IntToHex(parseInt(Page),6)+\".htm\";"},
      {2, "}"}};
  // The first test catches both zero and text that is no number. The comparisons subtract because
  // MaxPage is an attribute holding text, and subtraction forces a numeric comparison. A refused
  // number is replaced by the last accepted one.
  const std::vector<TScriptLine> pageBlured = {
      {0, "function PageBlured(Sender)"},
      {2, "{"},
      {4, "ThisPageNo=parseInt(Sender.value);"},
      {4, "if ((!ThisPageNo) || (ThisPageNo-1<0) || (ThisPageNo-Sender.MaxPage>0))"},
      {6, "{"},
      {8, "Sender.value=Sender.LastPage;"},
      {8, "alert(\"" + platform::Gbk("页号必须在1到") + "\"+Sender.MaxPage+\"" + platform::Gbk("之间。") + "\");"},
      {8, "return(false);"},
      {6, "}"},
      {4, "else"},
      {6, "{"},
      {8, "Sender.LastPage=Sender.value;"},
      {8, "return(true);"},
      {6, "}"},
      {2, "}"}};
  // This block ends in the middle of TreeNodeClicked, inside the branch that opens a closed node.
  // Three braces are still open, and the lines appended for either form must close them. Before
  // that it empties the branches left behind: coming from "RootChild2Child3Child" to "RootChild1",
  // the loop deletes the children of "RootChild2Child3" and then of "RootChild2", whose ten
  // characters end it.
  const std::vector<TScriptLine> common = JoinScripts({IntToHexScript(), {
      {0, "function DeleteChildren(IDStr)"},
      {2, "{"},
      {4, "if ((Sender=document.all(\"I\"+IDStr))!=null)"},
      {6, "{"},
      {8, "Sender.alt=\"+\";"},
      {8, "if (Sender.className==\"Root\")"},
      {10, src + picture("RootClosed") + "\";"},
      {8, "else"},
      {10, src + picture("NodeClosed") + "\";"},
      {6, "}"},
      {4, "if ((Sender=document.all(IDStr+\"Child\"))!=null)"},
      {6, "{"},
      {8, "Sender.innerHTML=\"\";"},
      {8, "Sender.style.display=\"none\";"},
      {6, "}"},
      {2, "}"},
      {0, "function TreeNodeClicked(Sender)"},
      {2, "{"},
      {4, "IDString=Sender.id.substring(1,Sender.id.length);"},
      {4, "Sender=document.all(\"I\"+IDString);"},
      {4, "if (Sender.className==\"Leaf\")"},
      {6, "{"},
      {8, "if (LastLeaf!=null)"},
      {10, "LastLeaf.src=\"Images/Images/" + picture("LeafClosed") + "\";"},
      {8, "(LastLeaf=Sender).src=\"Images/Images/" + picture("LeafOpened") + "\";"},
      {6, "}"},
      {4, "if ((Sender.className==\"Root\") || (Sender.className==\"Node\"))"},
      {6, "{"},
      {8, "ThisBranch=document.all(IDString+\"Child\");"},
      {8, "if ((LastBranch!=null) && (LastBranch!=ThisBranch))"},
      {10, "{"},
      {12, "TempID=LastBranch.id;"},
      {12, "do"},
      {14, "{"},
      {16, "TempID=TempID.substring(0,TempID.lastIndexOf(\"Child\"));"},
      {16, "if (IDString.indexOf(TempID)<0)"},
      {18, "DeleteChildren(TempID);"},
      {14, "}"},
      {12, "while (TempID.length>10);"},
      {10, "}"},
      {8, "if (Sender.alt==\"+\")"},
      {10, "{"},
      {12, "Sender.alt=\"-\";"},
      {12, "if (Sender.className==\"Root\")"},
      {14, src + picture("RootOpened") + "\";"},
      {12, "else"},
      {14, src + picture("NodeOpened") + "\";"}}});
  auto append = [&lines](const std::vector<TScriptLine>& more) { lines.insert(lines.end(), more.begin(), more.end()); };
  // Shared end of the closing branch: it puts back the closed picture and closes the else block
  // that each form opens just before.
  const std::vector<TScriptLine> closeBranch = {{12, "if (Sender.className==\"Root\")"},
                                                {14, src + picture("RootClosed") + "\";"},
                                                {12, "else"},
                                                {14, src + picture("NodeClosed") + "\";"},
                                                {10, "}"}};
  if (!run) {
    append(gotoPage);
    append(pageBlured);
    append({{0, "function GotoPageClick()"},
            {2, "{"},
            {4, "GotoPageOfTree(LastBranch.Path,document.all(\"PageNo\").value);"},
            {2, "}"}});
    append(common);
    // A branch that is still the last one has its children loaded and is just shown again; another
    // one is fetched through the frame. Containers are tested for null because nodes without
    // children have none.
    append({{12, "if (ThisBranch!=null)"},
            {14, "if (ThisBranch==LastBranch)"},
            {16, "ThisBranch.style.display=\"\";"},
            {14, "else"},
            {16, "GotoPageOfTree(ThisBranch.Path,ThisBranch.Page);"},
            {10, "}"},
            {8, "else"},
            {10, "{"},
            {12, "Sender.alt=\"+\";"},
            {12, "if (ThisBranch!=null)"},
            {14, "ThisBranch.style.display=\"none\";"}});
    append(closeBranch);
    append({{8, "if (ThisBranch!=null)"}, {10, "LastBranch=ThisBranch;"}, {6, "}"}, {2, "}"}});
  } else {
    append(common);
    // Here the container carries a Node number instead of Path and Page, and the script turns it
    // into the six-digit name of a file in the Children folder.
    append({{12, "if (ThisBranch==LastBranch)"},
            {14, "ThisBranch.style.display=\"\";"},
            {12, "else"},
            {14, "document.all(\"TempFrame\").src=\"" + folder + "/Trees/" + run->Key() +
                     "/Children/\"+IntToHex(parseInt(ThisBranch.Node),6)+\".htm\";"},
            {10, "}"},
            {8, "else"},
            {10, "{"},
            {12, "Sender.alt=\"+\";"},
            {12, "ThisBranch.style.display=\"none\";"}});
    append(closeBranch);
    // LastBranch is set in the same click that starts the loading, because the children page
    // writes its content into parent.LastBranch once it has arrived.
    append({{8, "LastBranch=ThisBranch;"}, {6, "}"}, {2, "}"}});
    // Pages is set by TreePageList, so on the first page these scripts appear only if the TreeList
    // tag has been expanded before the Functions tag.
    if (run->Pages > 1) {
      // This GotoPageOfTree takes the page alone and moves the whole window, whereas the index
      // page's version takes a path and loads the frame. PagingBar writes its calls to match.
      append({{0, "function GotoPageOfTree(Page)"},
              {2, "{"},
              {4, "location.href=\"" + baseAddress_ + folder + "/Trees/" + run->Key() +
                      "/\"+IntToHex(parseInt(Page),6)+\".htm\";"},
              {2, "}"}});
      append(pageBlured);
      append({{0, "function GotoPageClick()"}, {2, "{"}, {4, "GotoPageOfTree(document.all(\"PageNo\").value);"}, {2, "}"}});
    }
  }
  return ScriptText(TagNumber(attributes, "LeftSpace", 6), lines);
}

// Writes the index page of a kind first and then the tree pages of each listed summary item.
void TWebSiteJob::WriteItemTrees(TArticleState kind, const std::string& treesText, const std::string& childrenText) {
  const std::string& folder = ItemKindTable[kind].EnglishName;
  int lastItem = -1;
  SetCurrentFile(folder + "\\Trees\\ItemTrees.htm");
  TTreePage page;
  FillSitePage(page, kind);
  // lastItem is captured by reference and filled while the index page is expanded. The page must
  // therefore be saved before the loop below compares against it; otherwise no run would be marked
  // as the last field.
  page.TreeList = [&](const TTemplateAttributes& attributes) { return IndexTreeList(kind, attributes, lastItem); };
  page.Functions = [&](const TTemplateAttributes& attributes) { return TreeFunctions(kind, attributes, nullptr); };
  SavePage(ExpandTags(treesText, TreePageTags(), page));
  const std::vector<int> items = ListedItems(kind);
  for (size_t f = 0; f < items.size() && !IsStopped(); ++f) {
    TTreeRun run;
    run.Kind = kind;
    run.Item = items[f];
    run.Field = static_cast<int>(f);
    run.LastField = items[f] == lastItem;
    // In this form the top entries and the lower levels use the same template, since both are
    // loaded into the hidden frame.
    run.PageText = &childrenText;
    run.ChildText = &childrenText;
    WriteTreePages(run);
  }
}

// Field and LastField keep their defaults, as a self-contained page has no index page around it
// and the code for this form does not read them.
void TWebSiteJob::WriteTreeList(TArticleState kind, int item, const std::string& listText, const std::string& childText) {
  TTreeRun run;
  run.Kind = kind;
  run.Item = item;
  run.ListForm = true;
  run.PageText = &listText;
  run.ChildText = &childText;
  WriteTreePages(run);
}

// ---- Tree pages ---------------------------------------------------------------------------------

void TWebSiteJob::WriteTreePages(TTreeRun& run) {
  const TSummaryItemType type = SummaryItemTable[static_cast<size_t>(run.Item)].ItemType;
  // Relies on the order of the enumeration: types up to sitDate are kept as trees, later ones as
  // value lists.
  run.IsTree = type <= sitDate;
  if (run.IsTree) {
    run.Next = CatalogueTreeOf(run.Item);
    // Uses the same test as TreeEntries, so Count agrees with the number of nodes that will really
    // be written.
    for (const TIndexTreeNode* node = run.Next; node; node = node->Next)
      if (NodeHasItems(node, run.Kind)) ++run.Count;
  } else if (const TItemIndexStrings* list = CatalogueValueListOf(run.Item)) {
    // Values without items in the selection are dropped here, so every entry of Values is shown.
    // The index i is kept with each one for its menu link.
    for (size_t i = 0; i < list->size(); ++i)
      if (CountItemsOfKind(run.Kind, (*list)[i].Items.get(), Selection()) >= 1)
        run.Values.push_back({&(*list)[i], static_cast<int32_t>(i)});
    auto byTextDescending = [](const TValueEntry& a, const TValueEntry& b) {
      return CompareStrings(LowerAscii(a.Value->Text), LowerAscii(b.Value->Text)) > 0;
    };
    auto key = [](const TValueEntry& v) { return v.Value->Items ? v.Value->Items->Tag : 0; };
    // ListOrder 0 sorts downwards, value lists by text and other types by the Tag of their items;
    // 2 sorts value lists upwards by Tag. Any other combination keeps the catalogue's order. The
    // sorts are stable, so equal keys also keep that order.
    if (site_.Settings.ListOrder == 0 && type == sitValueList)
      std::stable_sort(run.Values.begin(), run.Values.end(), byTextDescending);
    else if (site_.Settings.ListOrder == 0)
      std::stable_sort(run.Values.begin(), run.Values.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
    else if (site_.Settings.ListOrder == 2 && type == sitValueList)
      std::stable_sort(run.Values.begin(), run.Values.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    run.Count = static_cast<int>(run.Values.size());
  }
  const std::string folder = ItemKindTable[run.Kind].EnglishName + "\\Trees\\" + run.Key() + "\\";
  TTreePage treePage;
  FillSitePage(treePage, run.Kind);
  int page = 1;
  // page is captured by reference, so the same function serves every turn of the loop below with
  // the current number.
  treePage.TreeList = [&](const TTemplateAttributes& attributes) { return TreePageList(run, attributes, page); };
  if (run.ListForm)
    treePage.Functions = [&](const TTemplateAttributes& attributes) { return TreeFunctions(run.Kind, attributes, &run); };
  // Entry is advanced by TreeEntries while the template is expanded, so the page template has to
  // contain the TreeList tag for this loop to move on. When nothing has items, Count is 0 and no
  // page is written.
  for (; !IsStopped() && run.Entry < run.Count; ++page) {
    // The first three characters of the path form are dropped, which leaves the six digits the
    // scripts build with IntToHex.
    SetCurrentFile(folder + HexPath(page, "").substr(3) + ".htm");
    SavePage(ExpandTags(*run.PageText, TreePageTags(), treePage));
  }
}

std::string TWebSiteJob::TreePageList(TTreeRun& run, const TTemplateAttributes& attributes, int page) {
  // The row count is known only from the template's attribute, so the pages are counted during the
  // first expansion. With 45 entries and 20 rows this gives 2 + 1 = 3 pages and raises Max by the
  // 2 extra ones. Testing for Pages == 1 keeps later pages from adding them again.
  if (run.Pages == 1 && !TagAttributeOrDefault(attributes, "RowCount", "").empty()) {
    run.RowCount = TagNumber(attributes, "RowCount", 0);
    if (run.RowCount > 0) {
      run.Pages = run.Count / run.RowCount + (run.Count % run.RowCount > 0 ? 1 : 0);
      Max += run.Pages - 1;
    }
  }
  const int n = TagNumber(attributes, "LeftSpace", 6);
  // The frame form writes the lines into a script string, so they are parted by the two characters
  // of kScriptNewline instead of a real line break, and the first separator with its indentation
  // is cut off.
  if (!run.ListForm) {
    std::string text = TreeEntries(run, attributes, page, kScriptNewline);
    if (run.Pages > 1) text += PagingBar(run, attributes, page, kScriptNewline);
    return website::CutFront(text, static_cast<int>(kScriptNewline.size()) + n);
  }
  const std::string caption = SiteText(site_.Caption(run.Item, run.Kind));
  std::string text = "<div><nobr>";
  text += TagImageHtml(attributes, "RootOpened", " id=\"IRoot\" class=\"Root\" alt=\"-\" onclick=\"TreeNodeClicked(this)\"",
                       kCrlf + Blanks(n + 2));
  text += kCrlf + Blanks(n + 2) + "<a id=\"ARoot\" class=\"Root\" style=\"cursor:hand\" onclick=\"TreeNodeClicked(this)\">" +
          caption + "</a>";
  text += kCrlf + Blanks(n) + "</nobr></div>";
  // The id of this container is the stem of all entry ids, and the click script finds it by adding
  // "Child" to "Root".
  text += kCrlf + Blanks(n) + "<div id=\"RootChild\" style=\"display:\">";
  text += TreeEntries(run, attributes, page, kCrlf);
  text += kCrlf + Blanks(n) + "</div><br>";
  text += kCrlf + Blanks(n) + "<iframe name=\"TempFrame\" id=\"TempFrame\" style=\"display:none\"></iframe>";
  if (run.Pages > 1) text += PagingBar(run, attributes, page, kCrlf);
  return text;
}

std::string TWebSiteJob::TreeEntries(TTreeRun& run, const TTemplateAttributes& attributes, int page, const std::string& sep) {
  const int n = TagNumber(attributes, "LeftSpace", 6);
  // In the frame form the entries hang below a summary item of the index page and need one more
  // column in front: a line while further summary items follow, a blank after the last. A
  // self-contained page has no such level.
  const std::string column = run.ListForm ? std::string()
                             : run.LastField ? FullWidthSpace()
                                             : TagImageHtml(attributes, "VertLine", " align=\"absmiddle\"");
  const std::string unit = SiteText(site_.Kinds[run.Kind].Measure);
  const std::string key = run.Key();
  std::string text;
  // Entry runs over all pages, so the limit is the page's end and not a count per page: with 20
  // rows, page 2 goes on until Entry reaches 40. A RowCount of 0 puts everything on one page.
  while (run.Entry < run.Count && (run.RowCount <= 0 || run.Entry < page * run.RowCount)) {
    const int e = run.Entry;
    if (run.IsTree) {
      const TIndexTreeNode* node = run.Next;
      if (!node) break;
      run.Next = node->Next;
      ++run.Ordinal;
      // A hidden node still uses up its number and those of its descendants. If the first node has
      // 3 descendants and none has items, Ordinal goes from 0 to 3 and the next sibling gets 4.
      // Entry is not raised, because nothing was written.
      if (!NodeHasItems(node, run.Kind)) {
        run.Ordinal += CountDescendants(node);
        continue;
      }
      const std::string id = run.EntryId(e);
      const std::string cls = NodeClass(node);
      const std::string caption = SiteText(node->Caption);
      const int32_t count = CountItemsOfKind(run.Kind, node->Items, Selection());
      text += sep + Blanks(n + 2) + "<div><nobr>";
      text += sep + Blanks(n + 4) + column + BranchGlyphs(node, attributes, run.Kind) +
              TagImageHtml(attributes, cls + "Closed",
                           " id=\"I" + id + "\" class=\"" + cls + "\" alt=\"+\" onclick=\"TreeNodeClicked(this)\"");
      text += sep + Blanks(n + 4) + "<a id=\"A" + id + "\" class=\"" + cls + "\" onclick=\"TreeNodeClicked(this)\" title=\"" + caption + "\"";
      // A count of 0 means the node is shown for its descendants' sake, so it opens on a click but
      // has no menu to link to. The link must be built before the children page is written, since
      // that moves Ordinal on.
      text += count == 0 ? " style=\"cursor:hand\">" + caption
                         : " href=\"" + MenuFileName(run.Kind, run.Item, "000001", "/", run.Ordinal) + "\" target=\"main\">" + caption;
      if (site_.Settings.ShowItemCount) text += "(" + std::to_string(count) + unit + ")";
      text += "</a>";
      text += sep + Blanks(n + 2) + "</nobr></div>";
      // Either way Ordinal ends on the node's last descendant: writing the children page walks
      // them one by one, otherwise they are added in one step. Doing both would shift the links of
      // all later nodes.
      if (HasChildWithItems(node, run.Kind)) {
        ++run.Children;
        const std::string container = id + "Child";
        // The number written here must be that of the file WriteChildrenPage is about to create,
        // so Children is raised just before and not touched until the call.
        text += sep + Blanks(n + 2) + "<div id=\"" + container + "\" style=\"display:none\"" +
                (run.ListForm ? " Node=\"" + std::to_string(run.Children) + "\""
                              : " Path=\"" + key + "/Children\" Page=\"" + std::to_string(run.Children) + "\"") + ">";
        text += sep + Blanks(n + 2) + "</div>";
        WriteChildrenPage(run, node, container);
      } else {
        run.Ordinal += CountDescendants(node);
      }
    } else {
      const TValueEntry& value = run.Values[static_cast<size_t>(e)];
      // Value entries of a self-contained page are numbered from 1, so the first is "RootChild1";
      // in the frame form the first entry of summary item 2 is "RootChild2Child0".
      const std::string id = run.ListForm ? "RootChild" + std::to_string(e + 1) : run.EntryId(e);
      const std::string name = SiteText(value.Value->Text);
      text += sep + Blanks(n + 2) + "<div><nobr>";
      text += sep + Blanks(n + 4) + column +
              TagImageHtml(attributes, e == run.Count - 1 ? "Bottom" : "Middle", " align=\"absmiddle\"") +
              TagImageHtml(attributes, "LeafClosed",
                           " id=\"I" + id + "\" class=\"Leaf\" alt=\"+\" onclick=\"TreeNodeClicked(this)\"");
      // The link uses the value's index in the catalogue and not its place on the page, so sorting
      // and filtering leave the target unchanged.
      text += sep + Blanks(n + 4) + "<a id=\"A" + id + "\" class=\"Leaf\" href=\"" +
              MenuFileName(run.Kind, run.Item, "000001", "/", value.Number) + "\" class=\"Leaf\"" +
              TagAttributeHtml(attributes, "Main", "target") + " title=\"" + name +
              "\" onclick=\"TreeNodeClicked(this)\">" + name;
      if (site_.Settings.ShowItemCount)
        text += "(" + std::to_string(CountItemsOfKind(run.Kind, value.Value->Items.get(), Selection())) + unit + ")";
      text += "</a>";
      text += sep + Blanks(n + 2) + "</nobr></div>";
    }
    ++run.Entry;
  }
  return text;
}

std::string TWebSiteJob::PagingBar(TTreeRun& run, const TTemplateAttributes& attributes, int page, const std::string& sep) {
  const int n = TagNumber(attributes, "LeftSpace", 6);
  const std::string column = run.ListForm ? std::string()
                             : run.LastField ? FullWidthSpace()
                                             : TagImageHtml(attributes, "VertLine", " align=\"absmiddle\"");
  auto stylePiece = [&](const char* name) {
    const std::string picture = TagAttributeOrDefault(attributes, name, "");
    return picture.empty() ? std::string()
                           : " style=\"background:url(Images/Images/" + picture + ") no-repeat center\"";
  };
  const std::string on = stylePiece("EnabledBtn") + TagAttributeHtml(attributes, "Enabled", "class") +
                         TagAttributeHtml(attributes, "MouseMove", "onmousemove", "(this)") +
                         TagAttributeHtml(attributes, "MouseOut", "onmouseout", "(this)");
  const std::string off = stylePiece("DisabledBtn") + TagAttributeHtml(attributes, "Disabled", "class");
  // Fits the two forms of GotoPageOfTree: the frame form passes the path of the open branch in
  // front of the page number, the self-contained form passes the number alone.
  const std::string path = run.ListForm ? "" : "LastBranch.Path,";
  // A disabled button carries no click handler and ignores its target, so the 0 that the
  // previous-page button gets on page 1 does not reach the output.
  auto button = [&](const char* caption, bool enabled, int target) {
    const std::string label = "&nbsp;" + platform::Gbk(caption) + "&nbsp;</span>";
    if (!enabled) return "<span" + off + ">" + label;
    return "<span" + on + " title=\"" + platform::Gbk("翻到第") + std::to_string(target) + platform::Gbk("页") +
           "\" onclick=\"GotoPageOfTree(" + path + std::to_string(target) + ")\">" + label;
  };
  std::string text = sep + Blanks(n) + column + "<div align=\"center\"><nobr>";
  text += sep + Blanks(n + 2) + button("首页", page > 1, 1);
  text += sep + Blanks(n + 2) + button("上页", page > 1, page - 1);
  text += sep + Blanks(n + 2) + button("下页", page < run.Pages, page + 1);
  text += sep + Blanks(n + 2) + button("末页", page < run.Pages, run.Pages);
  text += sep + Blanks(n) + "</nobr></div>";
  text += sep + Blanks(n) + "<div align=\"center\"><nobr>";
  text += sep + column + Blanks(n + 2) + "<span" + on + " onclick=\"GotoPageClick()\" title=\"" +
          platform::Gbk("翻到指定的页码") + "\">&nbsp;" + platform::Gbk("翻到") + "&nbsp;</span>";
  const std::string p = std::to_string(page);
  // LastPage and MaxPage are not standard attributes; PageBlured reads them to check the number
  // typed and to restore the old one. The page is shown in decimal, and the script turns it into
  // the hexadecimal file name.
  text += sep + Blanks(n + 2) + "<label for=\"PageNo\" title=\"" + platform::Gbk("翻到指定的页码") + "\">" +
          platform::Gbk("第") + "<input type=\"text\" name=\"PageNo\" id=\"PageNo\" size=\"4\" value=\"" + p +
          "\" LastPage=\"" + p + "\" MaxPage=\"" + std::to_string(run.Pages) + "\" onblur=\"PageBlured(this)\">" +
          platform::Gbk("页") + "</label>";
  text += sep + Blanks(n) + "</nobr></div>";
  return text;
}

// ---- Children pages -----------------------------------------------------------------------------

void TWebSiteJob::WriteChildrenPage(TTreeRun& run, const TIndexTreeNode* node, const std::string& container) {
  // This runs while the parent's page is still being expanded and not yet saved. Its file name is
  // kept here and put back at the end, so that the parent is not saved under the name of a child.
  const std::string remembered = CurrentFile;
  SetCurrentFile(ItemKindTable[run.Kind].EnglishName + "\\Trees\\" + run.Key() + "\\Children\\" +
                 HexPath(run.Children, "").substr(3) + ".htm");
  TTreePage page;
  FillSitePage(page, run.Kind);
  // The frame form supplies the children as lines for the template's TreeList tag. The
  // self-contained form supplies a script for OnLoad that fills the container in the parent window
  // and shows it.
  if (!run.ListForm)
    page.TreeList = [&](const TTemplateAttributes& attributes) {
      const int n = TagNumber(attributes, "LeftSpace", 10);
      return website::CutFront(ChildLines(run, node, container, attributes), static_cast<int>(kScriptNewline.size()) + n);
    };
  else
    page.OnLoad = [&](const TTemplateAttributes& attributes) {
      const int n = TagNumber(attributes, "LeftSpace", 10);
      // Each line starts with a break, n + 2 blanks and a plus sign. Cutting n + 3 characters
      // besides the break also removes the first plus, so the expression begins with its quote.
      // The callers come here only for nodes with a visible child, so the expression is not empty.
      return "parent.LastBranch.innerHTML=" +
             website::CutFront(ChildLines(run, node, container, attributes), static_cast<int>(kCrlf.size()) + n + 3) +
             ";" + kCrlf + Blanks(n) + "parent.LastBranch.style.display=\"\";";
    };
  // Expanding the template writes all deeper children pages first, by recursion through
  // ChildLines; this page is saved after them.
  const std::string expanded = ExpandTags(*run.ChildText, ChildrenPageTags(), page);
  // The number of children pages is not known beforehand, so the progress maximum grows by one as
  // each is about to be saved.
  Max += 1;
  SavePage(expanded);
  CurrentFile = remembered;
}

std::string TWebSiteJob::ChildLines(TTreeRun& run, const TIndexTreeNode* node, const std::string& container,
                                    const TTemplateAttributes& attributes) {
  const int n = TagNumber(attributes, "LeftSpace", 10);
  const std::string column = run.ListForm ? std::string()
                             : run.LastField ? FullWidthSpace()
                                             : TagImageHtml(attributes, "VertLine", " align=\"absmiddle\"");
  const std::string unit = SiteText(site_.Kinds[run.Kind].Measure);
  const std::string target = TagAttributeHtml(attributes, "Main", "target");
  // The two forms differ in how a line is wrapped: a line of the page's script string, or a piece
  // of a script string expression.
  const std::string open = run.ListForm ? kCrlf + Blanks(n + 2) + "+'" : kScriptNewline + Blanks(n + 2);
  // In the self-contained form every line ends with an escaped line break and the closing quote,
  // so each piece is a complete script string. In the frame form the page's template supplies the
  // quoting, and nothing is added.
  const std::string close = run.ListForm ? "\\n'" : "";
  const std::string indent = run.ListForm ? "  " : "";
  std::string text;
  int k = 0;
  // Visits all children, hidden ones too, because each of them takes a number from Ordinal.
  for (const TIndexTreeNode* child = node->FirstChild; child; child = child->Next) {
    ++run.Ordinal;
    if (NodeHasItems(child, run.Kind)) {
      // k counts the visible children from 1, so the container "RootChild0Child" gets
      // "RootChild0Child1", "RootChild0Child2" and so on without gaps.
      const std::string id = container + std::to_string(++k);
      const std::string cls = NodeClass(child);
      const std::string caption = SiteText(child->Caption);
      // Counts over the published groups, as on the tree pages.
      const int32_t count = CountItemsOfKind(run.Kind, child->Items, Selection());
      text += open + "<div><nobr>" + close;
      text += open + indent + column + BranchGlyphs(child, attributes, run.Kind) +
              TagImageHtml(attributes, cls + "Closed",
                           " id=\"I" + id + "\" class=\"" + cls + "\" alt=\"+\" onclick=\"TreeNodeClicked(this)\"") + close;
      text += open + indent + "<a id=\"A" + id + "\" class=\"" + cls + "\" onclick=\"TreeNodeClicked(this)\" title=\"" + caption + "\"";
      text += count == 0 ? " style=\"cursor:hand\">" + caption
                         : " href=\"" + MenuFileName(run.Kind, run.Item, "000001", "/", run.Ordinal) + "\"" + target + ">" + caption;
      if (site_.Settings.ShowItemCount) text += "(" + std::to_string(count) + unit + ")";
      text += "</a>" + close;
      text += open + "</nobr></div>" + close;
      if (HasChildWithItems(child, run.Kind)) {
        // Children pages are numbered in the order their containers are met, parents before their
        // descendants, across the whole run and not per page.
        ++run.Children;
        text += open + "<div id=\"" + id + "Child\" style=\"display:none\"" +
                (run.ListForm ? " Node=\"" + std::to_string(run.Children) + "\""
                              : " Path=\"" + run.Key() + "/Children\" Page=\"" + std::to_string(run.Children) + "\"") +
                ">" + close;
        text += open + "</div>" + close;
        WriteChildrenPage(run, child, id + "Child");
        // The recursion has already moved Ordinal past all descendants, so the addition at the end
        // of the loop must be skipped.
        continue;
      }
    }
    // Reached for hidden children and for visible ones without visible children, whose descendants
    // are written nowhere but still count in the menu numbering.
    run.Ordinal += CountDescendants(child);
  }
  return text;
}
