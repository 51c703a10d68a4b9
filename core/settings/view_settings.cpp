/*
 * Turns the three view switches into view.ini's "name=value" lines and back, and reads or writes
 * the file whole beside the settings files. Writing always gives all three lines with CR LF
 * endings. Reading accepts any order, LF or CR LF endings and spaces around names and values, and
 * a later line overrides an earlier one.
 */
#include "view_settings.h"

#include "settings.h"

namespace {

constexpr QByteArrayView kLineNumbersKey = "lineNumbers";
constexpr QByteArrayView kWrapKey = "wrap";
constexpr QByteArrayView kZoomKey = "zoom";

void readSwitch(QByteArrayView value, bool &into)
{
    // Only "1" and "0" change a switch; "true", "yes" or an empty value leave it as it was.
    if (value == "1")
        into = true;
    else if (value == "0")
        into = false;
}

} // namespace

QByteArray FormatViewSettings(const ViewSettings &view)
{
    QByteArray bytes;
    bytes += kLineNumbersKey.toByteArray() + '=' + (view.lineNumbers ? '1' : '0') + "\r\n";
    bytes += kWrapKey.toByteArray() + '=' + (view.wrap ? '1' : '0') + "\r\n";
    bytes += kZoomKey.toByteArray() + '=' + QByteArray::number(view.zoom) + "\r\n";
    return bytes;
}

ViewSettings ParseViewSettings(QByteArrayView bytes)
{
    ViewSettings view;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Splitting at LF and then trimming removes the CR of a CR LF ending.
        const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
        start = end + 1;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView key = line.first(equals).trimmed();
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        if (key == kLineNumbersKey) {
            readSwitch(value, view.lineNumbers);
        } else if (key == kWrapKey) {
            readSwitch(value, view.wrap);
        } else if (key == kZoomKey) {
            bool ok = false;
            const int zoom = value.toInt(&ok);
            // A zoom outside -10..20, such as "zoom=25", is ignored, and the zoom stays at 0.
            if (ok && zoom >= kMinZoom && zoom <= kMaxZoom)
                view.zoom = zoom;
        }
    }
    return view;
}

ViewSettings ReadViewSettings(const QString &settingsDirectory)
{
    QByteArray bytes;
    if (!ReadSmallFile(SettingsFilePath(settingsDirectory, kViewFile), bytes))
        return {};
    return ParseViewSettings(bytes);
}

QString WriteViewSettings(const QString &settingsDirectory, const ViewSettings &view)
{
    // The formatted bytes are ASCII only, so no code page check is made here, unlike the other
    // settings files.
    return WriteWholeFile(SettingsFilePath(settingsDirectory, kViewFile), FormatViewSettings(view));
}
