#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What assistive technology reads of a VerticalEdit: its text, caret and selection
// (QAccessibleTextInterface), in the document's positions.
QAccessibleInterface* verticalEditAccessible(const QString& className, QObject* object);
