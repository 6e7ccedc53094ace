#pragma once
// The turn and mirror commands travel in signals between the photo list, the viewer and the editor; every
// header that declares such a signal includes this one, so the type is declared once and before any use.

#include <QMetaType>

#include "core/source_edit/rotation.h"

Q_DECLARE_METATYPE(lumetra::source_edit::Transform)
