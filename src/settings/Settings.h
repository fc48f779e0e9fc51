#pragma once

#include <QRect>
#include <QString>
#include <span>

class QSettings;

// Every setting the program stores, one row each: where it lives, what it is when missing and
// what a bad value gives. Sections and keys are spelled as the settings of existing
// installations have them; whoever reads or writes a setting does so through a row.
namespace settings {

// Where a setting lives. A key with "%1" is one row for numbered keys: "colwidth(%1)" from
// `first` to `last` is "colwidth(0)", "colwidth(1)", …. An empty section is the general one; no
// section (nullptr) is that of each window (the placement rows below).
struct Key {
    const char* section;
    const char* key;
    int first = 0;
    int last = -1; // below first: a single key
};

// The number of a single key.
inline constexpr int Single = -1;

// What a number outside [least, most] gives.
enum class Beyond {
    Clamp,   // the nearer limit
    Fallback // the default, as for no number at all
};

// A whole number. No number gives the default; a fraction is cut off. A floor then raises a
// smaller value (the default too).
struct Number {
    Key place;
    int fallback = 0;
    int least = 0;
    int most = 0;
    Beyond beyond = Beyond::Fallback;
    std::span<const int> fallbacks = {}; // per number, from first: in place of fallback
    std::span<const int> floors = {};    // per number, from first
};

// A text, without surrounding blanks. Missing or blank gives the default, and so does a value
// that is none of the choices, where there are choices.
struct Text {
    Key place;
    const char* fallback = "";
    std::span<const char* const> choices = {};
};

// A window's section, and its place and size in twips when none are stored.
struct Window {
    const char* section;
    QRect twips;
};

// ---- The table ----

// Each window's place and size in twips, under the window's own section. Placed outside these
// bounds, or with a size of nothing, a window takes its default; the screen bounds it further.
inline constexpr Number WindowLeft{.place = {nullptr, "startuplft"}, .least = -999'999'999, .most = 999'999'999};
inline constexpr Number WindowTop{.place = {nullptr, "startuptop"}, .least = -999'999'999, .most = 999'999'999};
inline constexpr Number WindowWidth{.place = {nullptr, "width"}, .least = 1, .most = 999'999'999};
inline constexpr Number WindowHeight{.place = {nullptr, "height"}, .least = 1, .most = 999'999'999};

inline constexpr QRect DefaultTwips{200, 1000, 9000, 3500};
inline constexpr Window MainWindow{"startfrm", {200, 1000, 11175, 7905}};
inline constexpr Window LocationWindow{"locatiefrm", DefaultTwips};
inline constexpr Window MatrixWindow{"sleutelfrm", DefaultTwips};
inline constexpr Window KeyHolderWindow{"persoonfrm", {200, 1000, 9000, 4200}};
inline constexpr Window RestoreWindow{"herstelfrm", {600, 1200, 7500, 4500}};
inline constexpr Window LogWindow{"logboekfrm", {600, 1200, 11000, 6000}};
inline constexpr Window ReportsWindow{"overzichten", {200, 1000, 12000, 8000}}; // room for a list of key holders

// The active site's folder name, as the user gave it.
inline constexpr Text SubDir{.place = {"startfrm", "subdir"}};
// The serial port's number. 0 (nothing stored, or a bad value): the channel keeps its own.
inline constexpr Number Port{.place = {"startfrm", "poort"}, .fallback = 0, .least = 1, .most = 999};

// Grid column widths in twips, at most as wide as a grid column can be. The columns that show
// names are raised to a width they can be read at.
inline constexpr int ColumnWidthLimit = 30000;
constexpr Number columnWidths(const char* grid, int last, std::span<const int> floors,
                              std::span<const int> fallbacks = {}) {
    return {.place = {grid, "colwidth(%1)", 0, last},
            .fallback = 900,
            .most = ColumnWidthLimit,
            .beyond = Beyond::Clamp,
            .fallbacks = fallbacks,
            .floors = floors};
}
inline constexpr int ReaderGridFloors[] = {0, 0, 200, 200, 200, 0};
inline constexpr Number ReaderGridColumn = columnWidths("FG2", 5, ReaderGridFloors);
inline constexpr int LocationGridFloors[] = {200, 200, 200, 200, 200, 200, 200, 200, 200, 200};
inline constexpr int LocationGridDefaults[] = {900, 900, 900, 900, 900, 900, 100, 100, 100, 100};
inline constexpr Number LocationGridColumn = columnWidths("FG1", 9, LocationGridFloors, LocationGridDefaults);
// Column 5 is also the width of every reader column.
inline constexpr int MatrixGridFloors[] = {200, 900, 100, 100, 100, 0};
inline constexpr Number MatrixGridColumn = columnWidths("fg3", 5, MatrixGridFloors);
// The access matrix's first visible row; while a filter is on, that row's record number (at most 32,767).
inline constexpr Number MatrixTopRow{.place = {"fg3", "toprow"}, .fallback = 1, .least = 1, .most = 32767};

// The adapter: the Probe on the serial port, or one that OWFS reaches with the arguments in "owfs".
inline constexpr const char* AdapterKinds[] = {"probe", "owfs"}; // in the order of adapters::Kind
inline constexpr Text AdapterKind{.place = {"poorten", "soort"}, .fallback = "probe", .choices = AdapterKinds};
inline constexpr Text OwfsArguments{.place = {"poorten", "owfs"}};
// The device of serial port n; empty: the channel's own name of port n ("\\.\COMn" on Windows,
// /dev/ttyS0 and /dev/ttyS1 elsewhere).
inline constexpr Text PortDevice{.place = {"poorten", "com%1", 1, 999}};

// The program's language; empty (nothing stored, or another code): the system's.
inline constexpr const char* Languages[] = {"nl", "en"};
inline constexpr Text Language{.place = {"", "taal"}, .choices = Languages};

// ---- Reading and writing ----

// The key as the settings store addresses it: "FG2/colwidth(3)"; `section` for a window's row.
QString path(const Key& key, int n = Single, const char* section = nullptr);

int number(const QSettings& store, const Number& row, int n = Single);
void setNumber(QSettings& store, const Number& row, int value, int n = Single);
QString text(const QSettings& store, const Text& row, int n = Single);
void setText(QSettings& store, const Text& row, const QString& value, int n = Single);

// The window's place and size in twips, each part that is missing or bad its default.
QRect placement(const QSettings& store, const Window& window);
// Whether the window's place was ever stored (a window's first opening is placed anew).
bool isPlaced(const QSettings& store, const Window& window);
void setPlacement(QSettings& store, const Window& window, const QRect& twips);
// The size alone: the window's first opening is still placed anew.
void setSize(QSettings& store, const Window& window, const QSize& twips);

} // namespace settings
