#include "app/GroupDamage.h"

#include "app/LibraryData.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/MsgDlg.h"
#include "platform/GbkText.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>
#include <set>

using platform::Gbk;

namespace {

std::mutex toldMutex;
std::set<std::string> toldFolders;  // each damaged group is named once per run

// The box's text for the group installed with groupId, or in folder when none is.
std::string GroupDamageText(int32_t groupId, const std::string& folder) {
  std::string name = GroupNameText(groupId, true);
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    if (name.empty() && group.Folder == folder && group.Name != Gbk("<未命名>")) name = group.Name;
  if (name.empty()) name = folder;  // a group without a name of its own is known by its folder
  return Gbk("数据组“") + name + Gbk("”的数据已经损坏，其中的部分内容不能读出。");
}

}  // namespace

void InstallGroupDamageReport() {
  GroupDamageReport = [](int32_t groupId, const std::string& folder) {
    {
      const std::lock_guard lock(toldMutex);
      if (!toldFolders.insert(folder).second) return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [groupId, folder] { ShowMessageBox(GroupDamageText(groupId, folder), mtError, mbOK); },
        Qt::QueuedConnection);
  };
}
