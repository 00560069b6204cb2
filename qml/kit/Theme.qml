pragma Singleton
import QtQuick

// The design tokens every screen draws with. Only `isDark` is writable: every colour whose
// light and dark values differ is bound to it, so one assignment recolours the interface.
QtObject {
    id: theme

    property bool isDark: true

    function pick(light, dark) { return theme.isDark ? dark : light }

    readonly property var methodColors: ({
        "GET": "#00C853",
        "POST": "#FFAB00",
        "DELETE": "#FF5252",
        "PUT": "#2979FF",
        "HEAD": "#AA00FF",
        "PATCH": "#00BFA5"
    })

    readonly property QtObject font: QtObject {
        readonly property string family: "Red Hat Display"
        readonly property string monospaceFamily: "Red Hat Mono"
        readonly property QtObject weight: QtObject {
            readonly property int heading: 700
            readonly property int body: 500
            readonly property int label: 400
        }
        readonly property QtObject size: QtObject {
            readonly property int heading_lg: 38
            readonly property int heading_md: 32
            readonly property int heading_sm: 24
            readonly property int body_lg: 20
            readonly property int body_md: 16
            readonly property int body_sm: 14
            readonly property int label: 12
        }
        readonly property QtObject line_height: QtObject {
            readonly property int heading_lg: 60
            readonly property int heading_md: 44
            readonly property int heading_sm: 38
            readonly property int body_lg: 28
            readonly property int body_md: 24
            readonly property int body_sm: 20
            readonly property int label: 18
        }
    }

    readonly property QtObject spacing: QtObject {
        readonly property int none: 0
        readonly property int _2xs: 2
        readonly property int xs: 4
        readonly property int sm: 8
        readonly property int md: 16
        readonly property int lg: 24
        readonly property int xl: 32
        readonly property int _2xl: 40
    }

    readonly property QtObject border: QtObject {
        readonly property int none: 0
        readonly property int xs: 1
        readonly property int sm: 2
        readonly property QtObject radius: QtObject {
            readonly property int none: 0
            readonly property int sm: 4
            readonly property int md: 8
            readonly property int lg: 12
        }
    }

    readonly property QtObject icon: QtObject {
        readonly property int sm: 16
        readonly property int md: 20
        readonly property int lg: 24
    }

    readonly property QtObject colors: QtObject {
        readonly property QtObject background: QtObject {
            readonly property QtObject primary: QtObject {
                readonly property color _default: theme.pick("#FFFFFF", "#071327")
                readonly property color default_alt: theme.pick("#FFFFFF", "#0B182D")
                readonly property color default_hover: theme.pick("#F5F5F5", "#172135")
                readonly property color solid: theme.pick("#050609", "#F5F5F5")
                readonly property color disabled: theme.pick("#E9EAEB", "#172135")
            }
            readonly property QtObject secondary: QtObject {
                readonly property color _default: theme.pick("#F5F5F5", "#172135")
                readonly property color default_hover: theme.pick("#F5F5F5", "#404A5F")
                readonly property color solid: "#050609"
            }
            readonly property QtObject brand: QtObject {
                readonly property color soft: theme.pick("#F2FCF8", "#0C3630")
                readonly property color _default: theme.pick("#CDF4E3", "#13534A")
                readonly property color default_hover: theme.pick("#B0EDE5", "#13534A")
                readonly property color solid: "#16BAA4"
                readonly property color solid_hover: theme.pick("#1E8678", "#1A7569")
            }
            readonly property QtObject success: QtObject {
                readonly property color _default: theme.pick("#DCFAE6", "#053321")
                readonly property color default_hover: "#A9EFC5"
                readonly property color solid: "#079455"
                readonly property color solid_hover: "#067647"
            }
            readonly property QtObject warning: QtObject {
                readonly property color _default: theme.pick("#FEF0C7", "#4E1D09")
                readonly property color default_hover: theme.pick("#FEDF89", "#93370D")
                readonly property color solid: "#F79009"
                readonly property color solid_hover: "#DC6803"
            }
            readonly property QtObject error: QtObject {
                readonly property color _default: theme.pick("#FEE4E2", "#501911")
                readonly property color default_hover: theme.pick("#FECDCA", "#B42318")
                readonly property color solid: "#F04438"
                readonly property color solid_hover: "#D92D20"
            }
            readonly property QtObject info: QtObject {
                readonly property color _default: theme.pick("#D1E9FF", "#0B182D")
                readonly property color default_hover: theme.pick("#B2DDFF", "#194185")
                readonly property color solid: "#1570EF"
                readonly property color solid_hover: "#175CD3"
            }
        }

        readonly property QtObject border: QtObject {
            readonly property QtObject primary: QtObject {
                readonly property color _default: theme.pick("#D5D7DA", "#404A5F")
            }
            readonly property QtObject brand: QtObject {
                readonly property color _default: "#16BAA4"
            }
            readonly property QtObject warning: QtObject {
                readonly property color _default: "#F79009"
                readonly property color subtle: theme.pick("#FEC84B", "#B54708")
            }
            readonly property QtObject error: QtObject {
                readonly property color _default: "#F04438"
                readonly property color subtle: "#FDA29B"
            }
        }

        readonly property QtObject icon: QtObject {
            readonly property QtObject primary: QtObject {
                readonly property color _default: theme.pick("#050609", "#F5F5F5")
                readonly property color hover: "#172135"
                readonly property color inverse: "#FFFFFF"
                readonly property color disabled: theme.pick("#A4A7AE", "#666E7F")
            }
            readonly property QtObject secondary: QtObject {
                readonly property color _default: theme.pick("#404A5F", "#A4A7AE")
                readonly property color hover: theme.pick("#172135", "#D5D7DA")
            }
            readonly property QtObject tertiary: QtObject {
                readonly property color _default: theme.pick("#666E7F", "#A4A7AE")
            }
            readonly property QtObject brand: QtObject {
                readonly property color _default: theme.pick("#1E8678", "#16BAA4")
                readonly property color hover: theme.pick("#1A7569", "#5CDBCA")
            }
            readonly property QtObject success: QtObject {
                readonly property color _default: "#079455"
                readonly property color hover: "#067647"
            }
            readonly property QtObject warning: QtObject {
                readonly property color _default: "#F79009"
                readonly property color hover: "#DC6803"
            }
            readonly property QtObject error: QtObject {
                readonly property color _default: theme.pick("#F04438", "#F97066")
                readonly property color hover: theme.pick("#D92D20", "#FDA29B")
            }
            readonly property QtObject info: QtObject {
                readonly property color _default: "#1570EF"
                readonly property color hover: "#175CD3"
            }
        }

        readonly property QtObject text: QtObject {
            readonly property QtObject primary: QtObject {
                readonly property color _default: theme.pick("#050609", "#FFFFFF")
                readonly property color hover: theme.pick("#172135", "#E9EAEB")
                readonly property color inverse: "#FFFFFF"
                readonly property color disabled: theme.pick("#A4A7AE", "#666E7F")
            }
            readonly property QtObject secondary: QtObject {
                readonly property color _default: theme.pick("#404A5F", "#A4A7AE")
                readonly property color hover: theme.pick("#172135", "#FFFFFF")
                readonly property color inverse: theme.pick("#FFFFFF", "#050609")
                readonly property color disabled: "#D5D7DA"
            }
            readonly property QtObject tertiary: QtObject {
                readonly property color _default: theme.pick("#666E7F", "#A4A7AE")
            }
            readonly property QtObject brand: QtObject {
                readonly property color _default: theme.pick("#1E8678", "#16BAA4")
                readonly property color hover: theme.pick("#1A7569", "#5CDBCA")
            }
            readonly property QtObject success: QtObject {
                readonly property color _default: theme.pick("#079455", "#067647")
                readonly property color hover: theme.pick("#067647", "#085D3A")
            }
            readonly property QtObject warning: QtObject {
                readonly property color _default: theme.pick("#F79009", "#DC6803")
                readonly property color hover: theme.pick("#DC6803", "#B54708")
            }
            readonly property QtObject error: QtObject {
                readonly property color _default: theme.pick("#F04438", "#F97066")
                readonly property color hover: theme.pick("#D92D20", "#FDA29B")
            }
            readonly property QtObject info: QtObject {
                readonly property color _default: theme.pick("#175CD3", "#53B1FD")
                readonly property color hover: theme.pick("#1849A9", "#B2DDFF")
            }
        }

        readonly property QtObject selection: QtObject {
            readonly property color _default: theme.pick("#B0EDE5", "#1A7569")
            readonly property color text: theme.pick("#050609", "#FFFFFF")
        }
    }
}
