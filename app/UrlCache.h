#pragma once
// The embedded browser's cache, which only the program's windows use: web output serves the page
// files and links no browser engine.

// Empties the embedded browser's HTTP cache (the default web-engine profile's), so that a page
// file written again is fetched again. Callable from any thread: the work is handed to the
// application's thread. Nothing is reported.
void ClearUrlCache();
