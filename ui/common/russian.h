#pragma once

// Loads Qt's own Russian translation, whatever the locale, so that standard
// buttons read "Да", "Нет", "Отмена". Call it before any widget is created.
bool InstallRussianTranslation();
