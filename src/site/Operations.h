#pragma once

#include "backup/Backup.h"
#include "image/ImageBuilder.h"
#include "store/Records.h"
#include "store/Status.h"

#include <QString>
#include <functional>

// Every change a user can make to a site, each whole: the files it touches are written as one
// journaled change (all or none; a reader is marked in the same change as the access it must
// learn), with its automatic backup where one is due and its one line in the change log. A change
// is made against what the files hold now: `unchanged` sees the record as the file holds it
// (null when there is no such record yet) and says whether it still is what the edit began from.
namespace site {

// The refusal of an edit whose record changed since the window read it.
QString staleMessage();

struct Result {
    store::Status status = store::Status::ok(); // the change itself
    store::Status logged = store::Status::ok(); // its change-log line; a failure there never undoes it
    bool stale = false;                         // refused because the record changed meanwhile
    QByteArray stored;                          // the record as the change wrote it
    explicit operator bool() const { return status.isOk(); }
};

template <class R>
using Unchanged = std::function<bool(const R* now)>;
template <class R>
using Edit = std::function<void(R& record)>;

// Accepts whatever the file holds: for changes that do not begin from something shown.
template <class R>
bool anyRecord(const R*) {
    return true;
}

// Reader n (from 1); one past the last reader makes a new one.
Result saveReader(const QString& dataDir, int n, const Unchanged<store::AutonoomRecord>& unchanged,
                  const Edit<store::AutonoomRecord>& edit);
// Removes reader n, moving every key holder's access of the readers behind it down by one.
Result deleteReader(const QString& dataDir, int n, const Unchanged<store::AutonoomRecord>& unchanged);

// Key holder k (from 1; one past the last makes a new one), with the readers whose key lists the
// edit changes marked.
Result saveKeyHolder(const QString& dataDir, int k, const Unchanged<store::SleutelRecord>& unchanged,
                     const Edit<store::SleutelRecord>& edit);
// Key holder k's access at reader n: 0 none, 1 the first list, 2 the second; the reader marked.
Result setAccess(const QString& dataDir, int k, int n, int list, const Unchanged<store::SleutelRecord>& unchanged);
// Removes key holder k, marking the readers that listed it.
Result deleteKeyHolder(const QString& dataDir, int k, const Unchanged<store::SleutelRecord>& unchanged);

// Builds reader n's programming image: "autonoom.hex" and the reader's key count as one change.
image::ImageBuild buildImage(const QString& dataDir, int n);

// What a transfer of reader n's image did.
struct Programming {
    bool ok = false;
    QString romCode; // the programming key's serial number, as shown
    QString why;     // the failure, when not ok
    int firstList = 0;
    int secondList = 0;
};
// After a verified transfer the reader's mark is cleared; either way the change log tells.
Result recordProgramming(const QString& dataDir, int n, const Programming& outcome);

Result makeBackup(const QString& dataDir, backup::Kind kind, QString* name = nullptr);
Result restore(const QString& dataDir, const QString& name, backup::RestoreResult* detail = nullptr);
// The automatic backup before a change that removes or rewrites many records; no backup, no change.
// `reason` says why, in the restore list ("voor een import").
store::Status automaticBackup(const QString& dataDir, const QString& reason = {});

// Record n of the site list "locatie.bst" in `baseDir`; one past the last makes a new one.
Result saveLocation(const QString& baseDir, int n, const Unchanged<store::LocatieRecord>& unchanged,
                    const Edit<store::LocatieRecord>& edit);
Result deleteLocation(const QString& baseDir, int k, const Unchanged<store::LocatieRecord>& unchanged);
// The site list, made holding one empty record when there is none.
store::Status ensureLocationFile(const QString& baseDir);
// The line in a site's change log that it was chosen.
Result chooseSite(const QString& dataDir, const QString& name, const QString& folder);

// The files a new site starts with: one new reader, and a key-holder file of one empty record.
store::Status makeSiteFiles(const QString& dataDir);
// The key-holder file alone, made holding `first` when it is missing.
store::Status ensureKeyHolderFile(const QString& dataDir, const store::SleutelRecord& first = {});

} // namespace site
