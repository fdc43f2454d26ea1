// The menus and strings of a resource script, as the generator
// (tools/build/rcgen) writes them. A program's table is the one object named
// orvantis_resource_table; the layer finds it through that symbol and
// works without one (no menus, no strings).
#ifndef ORVANTIS_PLATFORM_CORE_RESOURCE_TABLE_H
#define ORVANTIS_PLATFORM_CORE_RESOURCE_TABLE_H

#ifdef __cplusplus
extern "C" {
#endif

struct OrvResourceMenuItem {
    const char* text;  /* null for a separator */
    unsigned command;
    unsigned flags;    /* MF_GRAYED, MF_DISABLED */
};

struct OrvResourcePopup {
    const char* text;
    unsigned flags;
    const struct OrvResourceMenuItem* items;
    unsigned num_items;
};

struct OrvResourceMenu {
    unsigned id;        /* its number, when name is null */
    const char* name;   /* its name, for a menu named by a string */
    const struct OrvResourcePopup* popups;
    unsigned num_popups;
};

struct OrvResourceString {
    unsigned id;
    const char* text;
};

struct OrvResourceTable {
    unsigned language;
    unsigned sublanguage;
    const struct OrvResourceMenu* menus;
    unsigned num_menus;
    const struct OrvResourceString* strings;
    unsigned num_strings;
};

#ifdef __cplusplus
}
#endif

#endif
