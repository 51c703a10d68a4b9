#include "menu_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace {

struct ContextRelease {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
using Context = std::unique_ptr<xkb_context, ContextRelease>;

bool isLetterOf(QChar c, QChar::Script script)
{
    return c.isLetter() && c.script() == script;
}

// The unshifted characters of a key, one for each layout of the keymap that
// puts a character there, as capitals.
QList<QChar> unshiftedCharacters(xkb_keymap *keymap, xkb_keycode_t key)
{
    QList<QChar> characters;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t *symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, 0, &symbols) != 1)
            continue;
        const uint32_t code = xkb_keysym_to_utf32(symbols[0]);
        // Letters of both alphabets are all in the first plane.
        if (code == 0 || code > 0xFFFF)
            continue;
        characters << QChar(char16_t(code)).toUpper();
    }
    return characters;
}

bool hasLetterOf(xkb_keymap *keymap, QChar::Script script)
{
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        const QList<QChar> characters = unshiftedCharacters(keymap, key);
        if (std::any_of(characters.cbegin(), characters.cend(), [script](QChar c) { return isLetterOf(c, script); }))
            return true;
    }
    return false;
}

// The access key of a menu or an item, as a capital; null when it has none.
QChar accessLetter(const QAction *action)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    if (mnemonic.isEmpty())
        return {};
    return QChar(char16_t(mnemonic[0].key() & 0xFFFF)).toUpper();
}

// Fusion lights an item of the menu bar only while its menu is open. The
// item the keys are on, once a lone Alt has given the bar the keys, is lit
// the same way, so that the user sees where they are.
class KeyboardLitMenuBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget && widget->hasFocus()) {
            QStyleOptionMenuItem lit = *item;
            lit.state |= State_Sunken;
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void KeymapRelease::operator()(xkb_keymap *keymap) const
{
    xkb_keymap_unref(keymap);
}

Keymap CompileKeymap(const QByteArray &layouts, const QByteArray &variants)
{
    // The names given are the whole request: XKB_DEFAULT_* must not slip an
    // option or a variant in.
    const Context context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return {};
    xkb_rule_names names{};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layouts.constData();
    names.variant = variants.constData();
    names.options = "";
    return Keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

Keymap ApplicationKeymap()
{
    const Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return {};
#if QT_CONFIG(xcb)
    // Under xcb alone: the offscreen platform answers as an X11 application
    // too, with no connection or one to whatever display is around.
    const auto *x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
        if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
            return {};
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (device < 0)
            return {};
        return Keymap(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
#endif
    return Keymap(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

QMultiHash<QChar, QChar> LatinKeysForCyrillic(xkb_keymap *keymap, xkb_keymap *reference)
{
    QMultiHash<QChar, QChar> pairs;
    if (!keymap)
        return pairs;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
        QList<QChar> characters = unshiftedCharacters(keymap, key);
        if (reference)
            characters += unshiftedCharacters(reference, key);
        for (const QChar cyrillic : std::as_const(characters)) {
            if (!isLetterOf(cyrillic, QChar::Script_Cyrillic))
                continue;
            for (const QChar latin : std::as_const(characters))
                if (isLetterOf(latin, QChar::Script_Latin) && !pairs.contains(cyrillic, latin))
                    pairs.insert(cyrillic, latin);
        }
    }
    return pairs;
}

QMultiHash<QChar, QChar> CompletedLatinKeysForCyrillic(xkb_keymap *keymap)
{
    if (!keymap)
        return {};
    const bool cyrillic = hasLetterOf(keymap, QChar::Script_Cyrillic);
    const bool latin = hasLetterOf(keymap, QChar::Script_Latin);
    if (cyrillic && latin)
        return LatinKeysForCyrillic(keymap);
    const Keymap reference = CompileKeymap(cyrillic ? "us" : latin ? "ru" : "us,ru");
    return LatinKeysForCyrillic(keymap, reference.get());
}

MenuKeys::MenuKeys(QMainWindow *window) : MenuKeys(window, CompletedLatinKeysForCyrillic(ApplicationKeymap().get())) {}

MenuKeys::MenuKeys(QMainWindow *window, QMultiHash<QChar, QChar> latinKeys)
    : QObject(window), m_window(window), m_latinKeys(std::move(latinKeys))
{
    setObjectName(QStringLiteral("menuKeys"));
    for (auto it = m_latinKeys.cbegin(); it != m_latinKeys.cend(); ++it)
        m_cyrillicKeys.insert(it.value(), it.key());
    // On the window, not in a menu: the key is the menu bar's own, and the
    // editor leaves the window's keys to the window.
    auto *firstMenu = new QAction(this);
    firstMenu->setObjectName(QStringLiteral("menuKeysFirstMenu"));
    firstMenu->setShortcut(Qt::Key_F10);
    firstMenu->setShortcutContext(Qt::WindowShortcut);
    window->addAction(firstMenu);
    connect(firstMenu, &QAction::triggered, this, &MenuKeys::openFirst);
    if (QMenuBar *bar = menuBar()) {
        bar->installEventFilter(this);
        // Over the application's own style, which it keeps for everything else.
        auto *style = new KeyboardLitMenuBarStyle(QStyleFactory::create(bar->style()->name()));
        style->setParent(bar);
        bar->setStyle(style);
    }
    sync();
}

QMenuBar *MenuKeys::menuBar() const
{
    return qobject_cast<QMenuBar *>(m_window->menuWidget());
}

QList<QKeySequence> MenuKeys::keysFor(const QAction *menuAction) const
{
    QList<QKeySequence> keys;
    QList<QChar> latin = m_latinKeys.values(accessLetter(menuAction));
    std::sort(latin.begin(), latin.end());
    for (const QChar letter : std::as_const(latin))
        keys << QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())));
    return keys;
}

QList<QKeySequence> MenuKeys::keysOf(const QMenu *menu) const
{
    for (const MenuShortcut &entry : m_shortcuts)
        if (entry.menuAction == menu->menuAction())
            return entry.shortcut->isEnabled() ? entry.shortcut->keys() : QList<QKeySequence>();
    return {};
}

void MenuKeys::sync()
{
    QList<QAction *> menus;
    if (QMenuBar *bar = menuBar())
        for (QAction *action : bar->actions())
            if (action->menu())
                menus << action;

    // Menus that share a key take turns in the order the shortcuts were
    // made: the order of the menu bar, made afresh when a menu comes or goes.
    QList<QAction *> current;
    for (const MenuShortcut &entry : std::as_const(m_shortcuts))
        current << entry.menuAction;
    if (current != menus) {
        for (const MenuShortcut &entry : std::as_const(m_shortcuts))
            delete entry.shortcut;
        m_shortcuts.clear();
        for (QAction *action : std::as_const(menus)) {
            auto *shortcut = new QShortcut(m_window);
            shortcut->setContext(Qt::WindowShortcut);
            const QPointer<QAction> target(action);
            const auto openNext = [this, target] {
                if (target)
                    this->openNext(accessLetter(target));
            };
            // Several menus on one key make the key ambiguous: each press
            // then goes to one of them, as activatedAmbiguously.
            connect(shortcut, &QShortcut::activated, this, openNext);
            connect(shortcut, &QShortcut::activatedAmbiguously, this, openNext);
            m_shortcuts << MenuShortcut{action, shortcut};
            watchMenu(action->menu());
        }
    }

    for (const MenuShortcut &entry : std::as_const(m_shortcuts)) {
        const QList<QKeySequence> keys = keysFor(entry.menuAction);
        if (entry.shortcut->keys() != keys)
            entry.shortcut->setKeys(keys);
        entry.shortcut->setEnabled(entry.menuAction->isVisible() && entry.menuAction->isEnabled());
    }
}

void MenuKeys::watchMenu(QMenu *menu)
{
    menu->installEventFilter(this);
    for (QAction *action : menu->actions())
        if (action->menu())
            watchMenu(action->menu());
}

void MenuKeys::open(QAction *menuAction)
{
    QMenuBar *bar = menuBar();
    if (!bar || !menuAction || !bar->actions().contains(menuAction) || !menuAction->isVisible()
        || !menuAction->isEnabled())
        return;
    bar->setActiveAction(menuAction);
    // As the menu's own access key does: its first item lit, so that Enter
    // takes it and the arrows start from it.
    QMenu *menu = menuAction->menu();
    if (!menu || !menu->isVisible() || menu->activeAction())
        return;
    for (QAction *item : menu->actions()) {
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            menu->setActiveAction(item);
            return;
        }
    }
}

void MenuKeys::openNext(QChar letter)
{
    QMenuBar *bar = menuBar();
    if (!bar || letter.isNull())
        return;
    QList<QAction *> menus;
    for (QAction *action : bar->actions())
        if (action->menu() && action->isVisible() && action->isEnabled() && accessLetter(action) == letter)
            menus << action;
    if (menus.isEmpty())
        return;
    // The one after the menu open or lit now, or else after the one the
    // letter opened last: Alt pressed again closes the open menu before the
    // letter comes. The first when neither is one of them.
    QAction *from = bar->activeAction();
    if (!menus.contains(from))
        from = letter == m_lastLetter ? m_lastOpened.data() : nullptr;
    QAction *next = menus.at((menus.indexOf(from) + 1) % menus.size());
    m_lastLetter = letter;
    m_lastOpened = next;
    open(next);
}

bool MenuKeys::takeAccessKey(QShortcutEvent *event)
{
    const QKeySequence key = event->key();
    if (key.count() != 1 || key[0].keyboardModifiers() != Qt::AltModifier)
        return false;
    const QChar letter = QChar(char16_t(key[0].key() & 0xFFFF)).toUpper();
    bool menus = false;
    for (const QAction *action : menuBar()->actions()) {
        if (accessLetter(action) != letter)
            continue;
        // An item of the bar itself, not a menu: the bar's own business.
        if (!action->menu())
            return false;
        menus = true;
    }
    if (menus)
        openNext(letter);
    return menus;
}

void MenuKeys::openFirst()
{
    if (QMenuBar *bar = menuBar()) {
        for (QAction *action : bar->actions()) {
            if (action->menu() && action->isVisible() && action->isEnabled()) {
                m_lastLetter = QChar();
                open(action);
                return;
            }
        }
    }
}

bool MenuKeys::openByLetter(QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || event->text().size() != 1)
        return false;
    QMenuBar *bar = menuBar();
    const auto shown = [bar](QChar letter) {
        const QList<QAction *> actions = bar->actions();
        return std::any_of(actions.cbegin(), actions.cend(), [letter](const QAction *action) {
            return action->menu() && action->isVisible() && action->isEnabled() && accessLetter(action) == letter;
        });
    };
    QChar letter = event->text().at(0).toUpper();
    // A Latin letter with no menu of its own stands for the Cyrillic ones on its key.
    if (isLetterOf(letter, QChar::Script_Latin) && !shown(letter)) {
        const QList<QChar> cyrillic = m_cyrillicKeys.values(letter);
        const auto found = std::find_if(cyrillic.cbegin(), cyrillic.cend(), shown);
        if (found != cyrillic.cend())
            letter = *found;
    }
    if (!shown(letter))
        return false;
    openNext(letter);
    event->accept();
    return true;
}

bool MenuKeys::pickByLatinKey(QMenu *menu, QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || event->text().size() != 1)
        return false;
    const QChar latin = event->text().at(0).toUpper();
    if (!isLetterOf(latin, QChar::Script_Latin))
        return false;
    const QList<QChar> cyrillic = m_cyrillicKeys.values(latin);
    if (cyrillic.isEmpty())
        return false;
    QChar picked;
    for (const QAction *item : menu->actions()) {
        if (!item->isVisible() || item->isSeparator())
            continue;
        const QChar letter = accessLetter(item);
        // An item of the menu's own on the Latin letter keeps it.
        if (letter == latin)
            return false;
        if (picked.isNull() && cyrillic.contains(letter))
            picked = letter;
    }
    if (picked.isNull())
        return false;
    QKeyEvent asCyrillic(QEvent::KeyPress, Qt::Key(picked.unicode()), event->modifiers(), QString(picked.toLower()));
    QCoreApplication::sendEvent(menu, &asCyrillic);
    event->setAccepted(asCyrillic.isAccepted());
    return true;
}

bool MenuKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        if (watched == menuBar())
            sync();
        else if (event->type() == QEvent::ActionAdded && qobject_cast<QMenu *>(watched))
            if (QMenu *submenu = static_cast<QActionEvent *>(event)->action()->menu())
                watchMenu(submenu);
        break;
    case QEvent::Shortcut:
        // The bar's own access keys go the same way as the Latin ones: one
        // press, one menu, the next of those on the letter, never a hidden
        // one (the bar would light a hidden menu and take the keys).
        if (watched == menuBar())
            return takeAccessKey(static_cast<QShortcutEvent *>(event));
        break;
    case QEvent::KeyPress:
        if (watched == menuBar())
            return openByLetter(static_cast<QKeyEvent *>(event));
        if (auto *menu = qobject_cast<QMenu *>(watched))
            return pickByLatinKey(menu, static_cast<QKeyEvent *>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

DialogKeys::DialogKeys(QWidget *window) : DialogKeys(window, CompletedLatinKeysForCyrillic(ApplicationKeymap().get())) {}

DialogKeys::DialogKeys(QWidget *window, QMultiHash<QChar, QChar> latinKeys) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("dialogKeys"));
    for (auto it = latinKeys.cbegin(); it != latinKeys.cend(); ++it)
        m_cyrillicKeys.insert(it.value(), it.key());
    // Every control is watched, as a box takes every letter itself (a
    // combo box hands the keys straight to its line edit).
    window->installEventFilter(this);
    for (QWidget *control : window->findChildren<QWidget *>())
        control->installEventFilter(this);
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::AltModifier)
        return false;
    // The letter of the key pressed, and the Cyrillic letters on that key.
    QChar letter;
    if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        letter = QChar(char16_t(key->key()));
    else if (!key->text().isEmpty() && key->text().front().isLetter())
        letter = key->text().front().toUpper();
    if (letter.isNull())
        return false;
    QList<QChar> letters{letter};
    letters += m_cyrillicKeys.values(letter);
    useAccessKey(letters);
    // Used or not, a letter with Alt is a command, never text.
    return true;
}

bool DialogKeys::useAccessKey(const QList<QChar> &letters)
{
    // The controls in the order of the keys' Tab, the one with the keys last,
    // so that a letter shared by several moves on to the next of them.
    QList<QWidget *> controls;
    for (QWidget *child : m_window->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(m_window) || !child->isEnabled())
            continue;
        QString caption;
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            caption = button->text();
        else if (auto *label = qobject_cast<QLabel *>(child); label && label->buddy())
            caption = label->text();
        const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
        if (mnemonic.isEmpty())
            continue;
        const QChar access = QChar(char16_t(mnemonic[0].key() & 0xFFFF)).toUpper();
        if (letters.contains(access))
            controls << child;
    }
    if (controls.isEmpty())
        return false;
    QWidget *focus = QApplication::focusWidget();
    qsizetype next = 0;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const auto *label = qobject_cast<QLabel *>(controls[i]);
        QWidget *target = label ? label->buddy() : controls[i];
        if (focus && (focus == target || target->isAncestorOf(focus)))
            next = (i + 1) % controls.size();
    }
    QWidget *control = controls[next];
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
    } else {
        auto *button = static_cast<QAbstractButton *>(control);
        if (button->focusPolicy() != Qt::NoFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        // The only one on its letter acts; one of several only takes the keys.
        if (controls.size() == 1)
            button->click();
    }
    return true;
}
