#!/usr/bin/env python3
"""The rules scripts/check-layers reads from README.md, case by case: an include it must let
through and one it must name, for every kind of rule of the tables."""
import os
import runpy
import unittest

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
Rules = runpy.run_path(os.path.join(TOP, "scripts", "check-layers"), run_name="check_layers")["Rules"]

# (including file, include, allowed)
CASES = [
    ("src/effect/colour.cpp", "effect/colour.h", True),
    ("src/effect/colour.cpp", "platform/registry.h", False),
    ("src/effect/colour.cpp", "dialog/filter_dialog.h", False),
    ("src/host/abi/filter_record.h", "host/entry.h", False),
    ("src/presets/settings_store.cpp", "host/abi/filter_record.h", True),
    ("src/presets/settings_store.cpp", "toolkit/ui_context.h", False),
    ("src/toolkit/ui_context.cpp", "help/display_form.h", False),
    ("src/dialog/preset_list.cpp", "help/display_form.h", True),
    ("src/dialog/preset_list.cpp", "host/entry.h", False),
    ("src/host/entry.cpp", "dialog/filter_dialog.h", True),
    ("src/installer/installer_program.cpp", "presets/preset_blob.h", False),
    ("apps/lumendrift/plugin_host.cpp", "host/scripting_keys.h", True),
    ("apps/lumendrift/plugin_host.cpp", "host/plugin_state.h", False),
    ("apps/lumendrift/apply_command.cpp", "image_io/image_file.h", True),
    ("apps/lumendrift/apply_command.cpp", "dialog/filter_dialog.h", False),
    ("src/platform/portable/portable_ui.cpp", "platform/win32/windows_prelude.h", True),
    ("src/host/plugin_module.cpp", "platform/portable/portable_ui.h", True),
    ("src/host/entry.cpp", "platform/portable/portable_ui.h", False),
    ("src/dialog/filter_dialog.cpp", "platform/win32/windows_prelude.h", False),
    ("src/host/plugin_module.cpp", "artwork/portable_artwork.h", True),
    ("src/dialog/about_box.cpp", "artwork/portable_artwork.h", False),
    ("src/help/display_form.cpp", "../dialog/filter_dialog.h", False),
    ("src/host/entry.cpp", "abi/filter_record.h", False),
    ("src/dialog/x.cpp", "somewhere/else.h", False),
    ("apps/elsewhere/x.cpp", "platform/registry.h", False),
]


class LayerRules(unittest.TestCase):
    def test_cases(self):
        rules = Rules(TOP)
        for path, include, allowed in CASES:
            with self.subTest(path=path, include=include):
                why = rules.violation(path, include)
                if allowed:
                    self.assertIsNone(why)
                else:
                    self.assertIsNotNone(why)


if __name__ == "__main__":
    unittest.main()
