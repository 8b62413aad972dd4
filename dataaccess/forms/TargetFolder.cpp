/*
 * Maps the folder check's result code to a question, a refusal or silent acceptance.
 */
#include "dataaccess/forms/TargetFolder.h"

#include "dataaccess/DataInfo.h"
#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

using platform::Gbk;

bool TargetFolderAccepted(const std::string& folder, const std::string& dataWord) {
  TDataFileHeader header;
  uint16_t mask = 0;
  const int check = CheckDataGroupFolder(AddPathDelimiter(folder), header, mask, -1);
  // Any answer other than OK, closing the box included, counts as a refusal.
  if (check == gckUsable || check == gckInstalled)
    return ShowMessageBox(Gbk("路径“") + folder + Gbk("”下已经有本系统可以使用的数据。单击“确定”用") + dataWord +
                              Gbk("数据覆盖该数据，单击“放弃”重新选择路径。"),
                          mtWarning, mbOK | mbCancel) == mrOk;
  if (check == gckInUse) {
    ShowMessageBox(Gbk("路径“") + folder + Gbk("”下已经有本系统正在使用的数据，所以新的数据不能存放到该目录中。"),
                   mtError, mbCancel);
    return false;
  }
  // Every other result code is accepted without a message, so a code that must block writing needs
  // its own branch above.
  return true;
}
