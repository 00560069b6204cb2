import QtQuick
import "qrc:///"

// A pop-up file that cannot load: the kit's lazy pop-up must say why.
TarnDialog {
    NoSuchType {}
}
