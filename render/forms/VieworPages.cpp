/*
 * Walks a section list and everything nested in it, depth first through captions, table cells and
 * page regions, and changes the regions in place.
 */
#include "render/forms/Viewor.h"

#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"
#include "platform/RegistryStore.h"

void PrepareEmbeddedPages(TSectionList& list) {
  for (TSectionItem& item : list) {
    if (auto* picture = item.Record<TPictureSection>()) PrepareEmbeddedPages(picture->Caption);
    if (auto* table = item.Record<TLineTableSection>()) PrepareEmbeddedPages(table->Cells);
    if (auto* region = item.Record<TFormatSection>()) {
      if (!region->FileName.empty() &&
          platform::ContentTypeOfExtension(platform::ToQString(region->Extension)).isEmpty()) {
        ShowMessageBox(platform::Gbk("对不起，您的系统中没有安装能够打开文件") + region->Extension +
                           platform::Gbk("的软件，系统无法打开该文件。"),
                       mtError, mbOK);
        // With the name empty, a later pass over the same list does not report the region again.
        region->FileName.clear();
      }
      PrepareEmbeddedPages(region->Sections);
    }
  }
}
