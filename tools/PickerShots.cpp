// torva_picker_shots PROGRAM_FOLDER OUT_FOLDER: starts as the program does from PROGRAM_FOLDER (its
// TORVA.INI names the data groups), then opens each picker of the search forms on the archive, the
// value pickers through the search services the main window calls, and saves each as
// OUT_FOLDER/NAME.png (the screen cut to the dialog) before closing it. Run it on a display, or
// under xvfb-run.
#include "app/SearchServices.h"
#include "tools/ProgramShots.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "search/forms/SeleGYItem.h"
#include "search/forms/SeleLogicForm.h"
#include "search/forms/SelectGroup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <functional>

using platform::Gbk;

namespace {

// Once the picker runs, saves the screen cut to it as OUT/name.png and closes it.
void ShootWhenModal(const QString& out, const QString& name, std::function<void(QWidget*)> prepare = nullptr) {
  QTimer::singleShot(200, [out, name, prepare] {
    QWidget* form = QApplication::activeModalWidget();
    if (!form) return;
    if (prepare) prepare(form);
    Settle(20);
    SaveWindow(*form, out + name + ".png");
    form->close();
  });
}

// The first row of the given types that the catalogue has values for.
int FirstRowWith(std::initializer_list<TSummaryItemType> types, bool tree) {
  for (int row = 1; row <= IndexedItemCount; ++row) {
    bool wanted = false;
    for (TSummaryItemType type : types) wanted = wanted || SummaryItemTable[row].ItemType == type;
    if (!wanted) continue;
    if (tree ? CatalogueTreeOf(row) != nullptr : CatalogueValueListOf(row) && !CatalogueValueListOf(row)->empty())
      return row;
  }
  return 0;
}

void ShowPickers(const QString& out) {
  TSearchServices& services = SearchServices();

  uint8_t op = loOr;
  ShootWhenModal(out, "SelectItemLogic");
  SelectItemLogic(Gbk("北京"), Gbk("上海"), op, 0xFF);

  if (const int row = FirstRowWith({sitValueList}, false)) {
    TTextStrList values;
    for (const TItemIndexString& value : *CatalogueValueListOf(row)) values.push_back(value.Text);
    TSelectListParam param;
    param.Caption = Gbk("选择") + SummaryItemTable[row].Captions[asArticle];
    param.Operators = 0xFF;
    param.OnItemSuffix = [row](const TTextStrList&, int index, std::string& suffix) {
      const TItemIndexList* items = (*CatalogueValueListOf(row))[size_t(index)].Items.get();
      suffix = items ? "(" + std::to_string(items->Totals[asArticle]) + ")" : "";
    };
    TIntegerList selection = {1, 3};
    TLogicList operators = {loAnd, loOr};
    TByteList flags = {0, 1};
    ShootWhenModal(out, "SelectListItems");
    services.SelectListItems(values, param, selection, &operators, &flags);
  }

  if (const int row = FirstRowWith({sitTree, sitCodedTree}, true)) {
    TSelectTreeParam param;
    param.Caption = Gbk("选择") + SummaryItemTable[row].Captions[asArticle];
    TTextStrList texts;
    TLogicList operators;
    for (const TIndexTreeNode* node = CatalogueTreeOf(row); node && texts.size() < 2; node = node->Next) {
      texts.push_back(node->Caption);
      operators.push_back(texts.size() == 1 ? loAnd : loOr);
    }
    ShootWhenModal(out, "SelectTreeItems");
    services.SelectTreeItems(CatalogueTreeOf(row), param, texts, operators);
  }

  TIntegerList groups = InstalledGroups.ActiveIds;
  ShootWhenModal(out, "SelectDataGroups");
  SelectDataGroups(groups);

  TBitSet40 items = SystemParam.FullTextItems[asArticle];
  ShootWhenModal(out, "SelectSummaryItems");
  SelectSummaryItems(asArticle, 2, DefaultSystemParam.FullTextItems[asArticle], items);

  for (const char* word : {"经济", "新闻", "改革"}) ItemWords[gyBiaoTi].push_back({Gbk(word), {}});
  std::string text = Gbk("经济");
  ShootWhenModal(out, "SelectSearchWords");
  services.SelectSearchWords(asArticle, gyBiaoTi, text);

  int glyph = -1;
  ShootWhenModal(out, "SelectCustomGlyph");
  services.SelectCustomGlyph(glyph);

  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  const std::string last = InstalledGroups.Items.empty() ? std::string() : InstalledGroups.Items.front().LastDate;
  year = static_cast<uint16_t>(std::atoi(last.c_str()));
  month = 1;
  day = 12;
  ShootWhenModal(out, "SelectCalendarDate");
  services.SelectCalendarDate(Gbk("选择起始日期"), 3, year, month, day);
}

}  // namespace

int main(int argc, char** argv) {
  return RunAsProgram(argc, argv, "PROGRAM_FOLDER OUT_FOLDER", [argv] {
    ShowPickers(ShotsFolder(argv[2]));
    EndAsProgram();
    return 0;
  });
}
