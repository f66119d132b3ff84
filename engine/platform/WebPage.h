#pragma once
// What the app shell asks of the web page it runs in (web build); elsewhere these do nothing,
// since a desktop's files are on disk once written and it has no browser history.
namespace engine::WebPage {

/// Once, at start: the browser's back button (or a phone's back gesture) becomes the back key
/// of the game, as on Android, and the page's history keeps an entry for the next one.
void Start();
/// After the first frame is on the canvas: the page takes its loading bar away.
void FirstFrame();
/// Copies the data folder (the preference store, the records) to the browser's IndexedDB,
/// so that what was written survives a reload or a closed tab. Calls that come while a copy
/// is running are folded into one more copy after it.
void PersistFiles();

} // namespace engine::WebPage
