/* The functions an office's own plug-in library may export, as Quillet and Fetchley call them.
 *
 * The library is "main.so" in the program folder (a ribbon button may name a library of its own). Every
 * export is optional: a missing one counts as agreeing and changing nothing. Build it as a shared object
 * (for example `cc -shared -fPIC -o main.so plugin.c`) and export the functions with C linkage.
 *
 * Texts are NUL-terminated byte strings (UTF-8 for new data). A text that a function returns stays the
 * library's own: the program copies it at once, never frees it, and hands the same pointer back to the
 * matching Complete function (or, for a button, in a second call with two nulls) so the library can release it.
 * The record id is empty for a new record; the record text holds one "Name: value" line per field, each ended
 * by CR LF. */
#ifndef LEDGERWELL_PLUGIN_H
#define LEDGERWELL_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* "OnPreInit", "OnFrameInit", "OnPostInit": 0 ends Quillet's start-up at that stage. */
typedef int (*LedgerwellInitHook)(void);

/* "OnNewDocumentStart": a replacement record text for the new document, or null. */
typedef const char* (*LedgerwellNewDocumentStart)(const char* form, const char* record_id);
/* "OnNewDocumentComplete": `start` is what OnNewDocumentStart returned. */
typedef void (*LedgerwellNewDocumentComplete)(const char* form, const char* record_id, const char* start);

/* "OnOpenDocumentStart", "OnFileSaveNewFormStart", "OnFileSaveExistingFormStart": a replacement text or null. */
typedef const char* (*LedgerwellDocumentStart)(const char* form, const char* record_id, const char* record_text);
/* "OnOpenDocumentComplete", "OnFileSaveNewFormComplete", "OnFileSaveExistingFormComplete". */
typedef void (*LedgerwellDocumentComplete)(const char* form, const char* record_id, const char* record_text,
                                           const char* start);

/* "OnCloseDocument": only for a document with a record id. */
typedef void (*LedgerwellCloseDocument)(const char* form, const char* record_id);

/* "OnInternetFormReceived1": a replacement record text for a received submission, or null. */
typedef const char* (*LedgerwellFormReceived1)(const char* form, const char* record_text);
/* "OnInternetFormReceived2": 1 handled (not stored); 3 handled, and no mails are sent; else the record is stored.
 * `received1` is what OnInternetFormReceived1 returned (null when it is missing). */
typedef int (*LedgerwellFormReceived2)(const char* form, const char* record_text, const char* received1);
/* "OnInternetFormReceivedSaveComplete": non-zero makes the intake read the stored record again. */
typedef int (*LedgerwellFormReceivedSaveComplete)(const char* form, const char* record_id, const char* record_text);

/* "OnInvalidForm": a received mail of no known form. */
typedef void (*LedgerwellInvalidForm)(const char* received_text);

/* A ribbon button's function: with a record document (form, record id, record text), returning a replacement
 * text or null; without one, three nulls and the result is ignored. A returned text is handed back in a second
 * call (null, null, text). */
typedef const char* (*LedgerwellButtonFunction)(const char* form, const char* record_id, const char* record_text);

#ifdef __cplusplus
}
#endif

#endif
