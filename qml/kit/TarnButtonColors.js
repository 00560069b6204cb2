.pragma library

// The colour map of the button variants (TarnButton.Variant order), shared by TarnButton and
// TarnIconButton. Reading the tokens through `theme` inside a binding keeps it live.
function map(variant, theme) {
    const bg = theme.colors.background
    const border = theme.colors.border
    const text = theme.colors.text
    const none = "#00000000"
    switch (variant) {
    case 1: // SecondaryGrey
        return { background: bg.primary._default, background_hover: bg.secondary._default,
                 background_disabled: bg.primary.disabled, border: border.primary._default,
                 border_disabled: border.primary._default, text: text.secondary._default,
                 text_hover: text.secondary.hover, text_disabled: text.primary.disabled }
    case 2: // SecondaryColored
        return { background: bg.primary._default, background_hover: bg.brand.default_hover,
                 background_disabled: bg.primary.disabled, border: border.brand._default,
                 border_disabled: border.primary._default, text: text.brand._default,
                 text_hover: text.brand._default, text_disabled: text.primary.disabled }
    case 3: // TertiaryGrey
        return { background: none, background_hover: bg.secondary._default,
                 background_disabled: none, border: none, border_disabled: none,
                 text: text.tertiary._default, text_hover: text.secondary._default,
                 text_disabled: text.primary.disabled }
    case 4: // TertiaryColored
        return { background: none, background_hover: bg.primary.default_hover,
                 background_disabled: none, border: none, border_disabled: none,
                 text: text.brand._default, text_hover: text.brand._default,
                 text_disabled: text.primary.disabled }
    case 5: // LinkGrey
        return { background: none, background_hover: none, background_disabled: none,
                 border: none, border_disabled: none, text: text.secondary._default,
                 text_hover: text.secondary.hover, text_disabled: text.primary.disabled }
    case 6: // LinkColored
        return { background: none, background_hover: none, background_disabled: none,
                 border: none, border_disabled: none, text: text.brand._default,
                 text_hover: text.brand.hover, text_disabled: text.secondary.disabled }
    default: // Primary
        return { background: bg.brand.solid, background_hover: bg.brand.solid_hover,
                 background_disabled: bg.primary.disabled, border: none,
                 border_disabled: border.primary._default, text: text.secondary.inverse,
                 text_hover: text.secondary.inverse, text_disabled: text.primary.disabled }
    }
}
