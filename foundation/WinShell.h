#pragma once
// Resources carried in the program, the one registry value it writes, the special folders it asks
// for, and the text that names the files of a data group.

#include "foundation/GraphicUtils.h"

#include <cstdint>
#include <string>

// Special folder ids of the program's own besides the shell's ids.
inline constexpr int sfWindowsFolder = 240;
inline constexpr int sfSystemFolder = 241;

// The folder of a special folder id (GBK, ending in "/"): 240 stands for the per-user data folder
// of this program, 241 for the system's shared data folder, a shell id for the user's folder of
// that kind (desktop, documents, music, pictures, videos, application data); an unknown id gives
// the user's home folder. With create set the folder is made when missing. False when it does not
// exist afterwards.
bool GetSpecialFolderPath(int folderId, bool create, std::string& path);

// Makes the program's private work folder for this run and sets SystemParam.WorkDir to it (GBK,
// ending in "/"). False when it cannot be made. At exit FinalizeSettings removes it again.
bool CreateWorkFolder();

// The key under which the program keeps its registry values:
// "Software\北京岱栎软件\泓卷阅藏系统TORVA2005\" + ProductTitle.
std::string GetRegistryKeyPath();
// Writes a string value under that key. False when the store cannot be written.
bool WriteRegistryString(const std::string& valueName, const std::string& text);
// Reads it back; empty when absent.
std::string ReadRegistryString(const std::string& valueName);

// Whether the program carries a non-empty resource of that name and type (":/res/TYPE/NAME").
bool ResourceExists(const std::string& name, const std::string& type);
// Writes the resource's bytes to folder + name + "." + type (folder empty: the work folder),
// replacing any file of that name. False when the resource is missing or empty or the file cannot
// be written; a failed write leaves no partial file.
bool ExtractResource(const std::string& name, const std::string& type,
                     const std::string& folder = std::string());
// The first picture resource of that name, trying the picture types of the file-type table in
// table order (ico, bmp, jpg, jpe, jpeg, wmf, emf); none when there is none or it cannot be read.
TGraphicRef GraphicFromResource(const std::string& name);
// "POPUP" + n: the resource name of a floating advert's picture.
std::string PopupResourceName(int n);

// The text that names the files a data-group file mask holds, such as
// "文章(索引、内容、检索)、图片(索引)"; a kind without its index file is left out.
std::string DescribeDataFiles(uint16_t mask);
