#pragma once
// The templates the program ships for the formatted-text export, so that the export writes
// readable text before the user has written a template: a page-image template, which lists the
// page's articles through the article template, and that article template. They are copied into a
// folder of the user's, where the user can read and change them; the export then reads them from
// there like any template of the user's.

#include <cstdint>
#include <string>

// The file name (GBK) of the shipped template that suits the split: the page-image template for the
// split by page image, the article template for every other split.
std::string ShippedTemplateName(uint8_t splitMode);

// Whether fileName (GBK) names a shipped template in folder.
bool IsShippedTemplate(const std::string& folder, const std::string& fileName);

// Writes every shipped template that folder (GBK, ending in a separator) lacks; a template there
// already is the user's and stays as it is. False, with failedFile naming the file that could not
// be written, when one cannot be written.
bool InstallShippedTemplates(const std::string& folder, std::string& failedFile);
