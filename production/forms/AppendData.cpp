#include "production/forms/AppendData.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"

#include <QDir>
#include <QFileDialog>

using platform::Gbk;

void ReadGroupDates(TDataGroupInfo& group) {
  const TDataServerClass readerClass = ReaderClassOf(group.Header);
  if (!readerClass) return;
  std::unique_ptr<TDataServer> reader = readerClass();
  reader->Open(group.Folder);
  group.LastDate = reader->GetLastDate();
  group.FirstDate = reader->GetFirstDate();
}

std::string GroupFolderFault(const std::string& folder, int status) {
  return Gbk("路径“") + folder + Gbk("”下的数据文件") + GroupCheckTexts[status] + Gbk("。");
}

int AppendDataGroup() {
  const QString chosen = QFileDialog::getExistingDirectory(nullptr, platform::ToQString(Gbk("添加系统数据")));
  if (chosen.isEmpty()) return 2;
  TDataGroupInfo group;
  group.Folder = platform::FromQString(QDir::toNativeSeparators(chosen));
  if (group.Folder.back() != '/' && group.Folder.back() != '\\') group.Folder += '/';
  const int status = CheckDataGroupFolder(group.Folder, group.Header, group.FileMask, -1);
  if (status != gckUsable) {
    ShowMessageBox(GroupFolderFault(group.Folder, status), mtError, mbOK);
    return 2;
  }
  ReadGroupDates(group);
  group.Name = platform::FromQString(QDir(chosen).dirName());
  group.Available = 1;
  group.InUse = 1;
  InstalledGroups.Items.push_back(group);
  return 1;
}
