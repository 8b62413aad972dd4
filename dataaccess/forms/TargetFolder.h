#pragma once
// The question asked before new data goes into a folder the user typed (adding a data group,
// export and merge).

#include <string>

// Whether new data may be written into folder (GBK): an empty folder or one without data may; one
// holding a group the program could use only when the user agrees to overwrite it with
// dataWord + "数据"; one holding a group in use never (the user is told).
bool TargetFolderAccepted(const std::string& folder, const std::string& dataWord);
