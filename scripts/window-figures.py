#!/usr/bin/env python3
"""The window's figures: the lines of each header in src/mainwindow, and for
each class declared there its data members and public operations, with the
classes over the house limits (25 data members, 40 public operations) marked.

Usage: scripts/window-figures.py [folder]   (default: src/mainwindow beside this script)

A reading of the headers, not a compiler: it counts what stands at the top level of
a class body. Nested classes and structs are counted as classes of their own;
static constants, types, using declarations and friends are neither members nor
operations; constructors, destructors and operators are operations.
"""

import pathlib
import re
import sys

MAX_MEMBERS = 25
MAX_OPERATIONS = 40

CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:[A-Z_]+\s+)?([A-Za-z_]\w*)(?:\s+final)?\s*(?::[^{;]*)?\{")
NOT_A_MEMBER = re.compile(r"^(using\b|typedef\b|friend\b|enum\b|template\b|JUCE_\w+|class\b|struct\b|public:|private:|protected:)")


def strip_comments_and_strings(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(?:\\.|[^"\\])*"', '""', text)
    return re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)


def matching_brace(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


def top_level_statements(body):
    """Splits a class body into its top-level declarations, each with the
    access in force, skipping the insides of nested braces (inline bodies,
    nested classes, initialisers)."""
    statements, current, depth, paren = [], [], 0, 0
    for ch in body:
        if depth == 0 and ch in ";" and paren == 0:
            statements.append("".join(current).strip())
            current = []
            continue
        if ch == "{":
            if depth == 0 and paren == 0:
                current.append("{}")
            depth += 1
            continue
        if ch == "}":
            depth -= 1
            if depth == 0 and paren == 0:
                text = "".join(current).strip()
                # An inline function body or a nested type ends its statement.
                if "(" in text or re.match(r"^(class|struct|enum|union)\b", text):
                    statements.append(text)
                    current = []
            continue
        if depth > 0:
            continue
        if ch == "(":
            paren += 1
        elif ch == ")":
            paren -= 1
        current.append(ch)
        if paren == 0 and "".join(current).strip() in ("public:", "private:", "protected:"):
            statements.append("".join(current).strip())
            current = []
    return statements


def classify(body, is_struct):
    access = "public" if is_struct else "private"
    members = operations = 0
    for statement in top_level_statements(body):
        statement = " ".join(statement.split())
        if statement in ("public:", "private:", "protected:"):
            access = statement[:-1]
            continue
        for label in ("public:", "private:", "protected:"):
            if statement.startswith(label):
                access = label[:-1]
                statement = statement[len(label):].strip()
        if not statement or NOT_A_MEMBER.match(statement):
            continue
        is_static = statement.startswith("static ") or " static " in statement.split("(")[0]
        declarator = re.sub(r"\{\}$", "", statement)
        is_function = re.search(r"[\w~>\]=!<+\-*/]\s*\(", declarator.split("=")[0]) and not re.search(
            r"std::function<[^>]*\($", declarator.split("(")[0])
        looks_like_member_with_init = re.match(r"^[\w:<>,\s*&]+\s+\w+\s*(\{\}|=)", statement)
        if is_function and not looks_like_member_with_init:
            if access == "public":
                operations += 1
        elif is_static:
            continue  # a class constant
        elif "(" not in declarator or looks_like_member_with_init:
            members += without_template_arguments(declarator.split("=")[0].split("{")[0]).count(",") + 1
            initialisers = re.sub(r"\([^()]*\)", "", without_template_arguments("=".join(declarator.split("=")[1:])))
            members += initialisers.count(",")  # int a = 0, b = 0
        else:
            members += 1  # a member made with its arguments: Type name { args } or Type name (args)
    return members, operations


def without_template_arguments(text):
    while True:
        shorter = re.sub(r"<[^<>]*>", "", text)
        if shorter == text:
            return text
        text = shorter


def classes_in(text):
    for match in CLASS_HEAD.finditer(text):
        if re.search(r"\benum\s*$", text[:match.start()]):
            continue
        kind, name = match.group(1), match.group(2)
        open_brace = match.end() - 1
        close = matching_brace(text, open_brace)
        yield name, kind == "struct", text[open_brace + 1:close]


def main():
    here = pathlib.Path(__file__).resolve().parent
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here.parent / "src" / "mainwindow"
    over = 0
    print(f"{'header':42} {'lines':>5}   {'class':34} {'members':>7} {'public ops':>10}")
    for header in sorted(folder.glob("*.h")):
        raw = header.read_text(encoding="utf-8")
        lines = raw.count("\n")
        text = strip_comments_and_strings(raw)
        first = True
        for name, is_struct, body in classes_in(text):
            members, operations = classify(body, is_struct)
            mark = ""
            if members > MAX_MEMBERS or operations > MAX_OPERATIONS:
                mark = "  over the limit"
                over += 1
            print(f"{header.name if first else '':42} {lines if first else '':>5}   {name:34} {members:>7} {operations:>10}{mark}")
            first = False
        if first:
            print(f"{header.name:42} {lines:>5}")
    print(f"\n{over} class(es) over {MAX_MEMBERS} data members or {MAX_OPERATIONS} public operations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
