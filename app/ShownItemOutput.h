#pragma once
// The item a reader page shows, written out: saved as a web page, as plain text or as one of the
// editions' record files, printed as the only item of a print job, and a page's PDF printed page
// by page. Nothing here touches a widget; the window's commands call it and the tests drive it.
//
// Pictures and tables are read through the calling thread's current data group: the item's group
// must be current before a save or a print.

#include "foundation/StructureRecords.h"

#include <string>

class QPagedPaintDevice;
class TPrintTarget;

// Saves the item as a file of type fileType (kSaveHtml, kSaveText, kSaveRecord or
// kSaveRecordExtended of app/BatchJobs.h): a web page with its files folder beside it; two lines of
// text, the summary block and the content; or one record block. The whole file is made first and
// then written atomically, so a save that fails anywhere leaves no new file and an older one as it
// was. False on failure.
bool SaveItemAs(const std::string& fileName, int fileType, TArticleState kind, const TGaiYaoSections& values,
                const TContentSections& sections);

// Prints the item as the first and only item of a job titled title, with the print settings the
// print dialog left. False when the target fails.
bool PrintItemOn(TPrintTarget& target, const std::string& title, const TGaiYaoSections& values,
                 TContentSections& sections, TArticleState kind);

// Prints every page of the PDF file (a GBK path) on a page of the device, fitted into it and
// centred. False when the file is no readable PDF or the device cannot be painted.
bool PrintPdfPages(QPagedPaintDevice& device, const std::string& gbkPath);
