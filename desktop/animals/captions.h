// Captions in the program language: a window's controls keep their Romanian
// caption and show the caption table's text for it.
#pragma once

#include <string>

class QWidget;

namespace bovaris {

// The table's text of a Romanian caption; a trailing ":" or " <digits>" is
// kept around the translated text. A caption not in the table is returned as is.
std::string TranslateCaption(const std::string& aRomanian);

// Labels, buttons, check boxes, tab pages and menu actions under aRoot take
// the translation of their Romanian caption. The Romanian caption is kept on
// the control, so running it again after a change of language works; a
// control whose text no longer is that caption (it shows data) is left alone.
void TranslateWindowCaptions(QWidget* aRoot);

}  // namespace bovaris
