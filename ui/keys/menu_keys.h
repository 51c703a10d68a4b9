#pragma once

#include <QChar>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;
class QMenuBar;
class QShortcut;
class QShortcutEvent;
struct xkb_keymap;

// The keys of the menu bar whatever layout the keyboard is in.
//
// The menus' access keys are Cyrillic letters; with a Latin layout active
// (the usual one on Linux, "us,ru" with US first) Alt+Ф never arrives, the
// key of Ф sends Alt+A. The letters that share a key are read from the
// keyboard's own keymap, never from a table kept by hand.

struct KeymapRelease {
    void operator()(xkb_keymap *keymap) const;
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapRelease>;

// A keymap compiled from the system's layout database for these layouts
// ("us,ru") and variants ("", "phonetic"), with the evdev rules and the
// pc105 model whatever the environment says; null when it cannot be compiled.
Keymap CompileKeymap(const QByteArray &layouts, const QByteArray &variants = {});

// The keyboard the application is typed on: under xcb the X server's own
// keymap; elsewhere (offscreen, Wayland) one compiled from the default names,
// which XKB_DEFAULT_LAYOUT and its kin set. Null when there is none.
Keymap ApplicationKeymap();

// Each Cyrillic letter with the Latin letters on the same key, both as
// capitals: for every keycode of keymap, the unshifted character of each of
// its layouts, and of each layout of reference on the same keycode.
QMultiHash<QChar, QChar> LatinKeysForCyrillic(xkb_keymap *keymap, xkb_keymap *reference = nullptr);

// The same for a user's keymap that may lack one of the alphabets: one with
// no Cyrillic layout is paired with the system's "ru", one with no Latin
// layout with "us", key by key.
QMultiHash<QChar, QChar> CompletedLatinKeysForCyrillic(xkb_keymap *keymap);

// Gives each menu of a main window's menu bar whose access key is a Cyrillic
// letter the keys Alt+<Latin letter on the same key>, which open it as its
// own access key would. Menus that share a letter take turns, on either
// key: each press opens the next of them shown. F10 opens the first menu
// shown.
class MenuKeys : public QObject {
    Q_OBJECT

public:
    // With the letters of the application's keyboard.
    explicit MenuKeys(QMainWindow *window);
    MenuKeys(QMainWindow *window, QMultiHash<QChar, QChar> latinKeys);

    // The keys that open the menu now: none while it is hidden or disabled.
    QList<QKeySequence> keysOf(const QMenu *menu) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MenuShortcut {
        QAction *menuAction;
        QShortcut *shortcut;
    };

    QMenuBar *menuBar() const;
    // Brings the shortcuts in step with the menu bar's menus: their titles,
    // whether they are shown, menus added and removed.
    void sync();
    QList<QKeySequence> keysFor(const QAction *menuAction) const;
    void open(QAction *menuAction);
    // Of the menus shown whose access key is letter, the one after the menu
    // open now, or the first.
    void openNext(QChar letter);
    // An access key of the bar's menus, which the bar would have taken.
    bool takeAccessKey(QShortcutEvent *event);
    void openFirst();
    // On the menu bar while it has the keys, a letter opens the next menu
    // on it, a Latin one with no menu of its own the next on the Cyrillic
    // letter of its key. (The bar alone opens nothing when several menus
    // share the letter and another menu is lit.)
    bool openByLetter(QKeyEvent *event);
    // In an open menu, a Latin letter with no item of its own picks the item
    // whose Cyrillic access key is on the same key.
    bool pickByLatinKey(QMenu *menu, QKeyEvent *event);
    void watchMenu(QMenu *menu);

    QMainWindow *m_window;
    QMultiHash<QChar, QChar> m_latinKeys;
    // Latin capital -> the Cyrillic capitals on its key.
    QMultiHash<QChar, QChar> m_cyrillicKeys;
    QList<MenuShortcut> m_shortcuts;
    // The access key used last and the menu it opened.
    QChar m_lastLetter;
    QPointer<QAction> m_lastOpened;
};

// The keys of a window's own controls whatever layout the keyboard is in:
// Alt+<Latin letter on the same key> does what the Cyrillic access key of a
// button, check box or labelled box does (the next of them, when several
// share the letter), and Alt with a letter is never typed into a box.
class DialogKeys : public QObject {
    Q_OBJECT

public:
    explicit DialogKeys(QWidget *window);
    DialogKeys(QWidget *window, QMultiHash<QChar, QChar> latinKeys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Does what the access key of a control on one of these letters does;
    // false when no control has one.
    bool useAccessKey(const QList<QChar> &letters);

    QWidget *m_window;
    QMultiHash<QChar, QChar> m_cyrillicKeys; // Latin letter -> Cyrillic letters on its key
};
