#pragma once
// A summary's figures written out, the same for the window and the command line.
#include <QString>

namespace search {

// A number as the files and the conditions write it: plain digits for a
// whole one, the shortest form that reads back the same for any other.
QString figureText(double value);
// The mean is no value of a file: ten digits tell it.
QString meanText(double value);

}  // namespace search
