#!/usr/bin/env python3
"""Writes the text files of the sample program folder.

  sample/Preguntas/<group>/NNN.txt   one question file per question of preguntas.txt
  sample/datos configuracion/*.txt   the count list, the five settings files, the title choices

Every file is Windows-1252 with CR LF after every line, as a teacher's bank made on Windows.
The question texts live in preguntas.txt (UTF-8) beside this script; the right answer is kept
first there and in the files (the program shuffles the answers of every test).

Usage: python3 tools/assets/make_sample.py [--out SAMPLE_DIR]   (Python 3 standard library only)
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

MIN_QUESTIONS, MAX_QUESTIONS = 25, 40
MIN_ANSWERS, MAX_ANSWERS = 3, 5
# An answer longer than this may not fit one printed line beside its letter in two columns.
LONG_ANSWER = 45

COUNTS = ["5", "10", "15", "20", "25", "30", "40"]

# Settings files: title rows are title, font, size; the question and answer rows font, size.
SETTINGS = {
    "titulo1.txt": ["Examen tipo test", "Arial", "16"],
    "titulo2.txt": ["Nombre: ______________________  Curso: ______  Fecha: __________", "Arial", "11"],
    "titulo3.txt": ["Lee cada pregunta y rodea la letra de la respuesta correcta.", "Arial", "10"],
    "preguntas.txt": ["Times New Roman", "12"],
    "respuestas.txt": ["Times New Roman", "11"],
}

TITLE_CHOICES = {
    "posiblestitulo1.txt": [
        "Examen tipo test",
        "Examen de Geografía",
        "Examen de Historia",
        "Examen de Ciencias Naturales",
        "Examen de Matemáticas",
        "Evaluación de la primera unidad",
        "Prueba de recuperación",
        "Colegio ______________________________",
        "Instituto de Educación Secundaria ____________________",
    ],
    "posiblestitulo2.txt": [
        "Nombre: ______________________  Curso: ______  Fecha: __________",
        "Nombre y apellidos: ____________________________________",
        "Alumno/a: ________________________  Grupo: ______",
        "Curso: ______  Fecha: __________  Nota: ______",
        "Primer trimestre",
        "Segundo trimestre",
        "Tercer trimestre",
    ],
    "posiblestitulo3.txt": [
        "Lee cada pregunta y rodea la letra de la respuesta correcta.",
        "Marca con una X la respuesta correcta. Solo hay una en cada pregunta.",
        "Cada respuesta correcta vale un punto; las respuestas en blanco no restan.",
        "Escribe en el recuadro la letra de la respuesta correcta.",
        "Tiempo: 45 minutos. No se permite el uso de calculadora.",
    ],
}


def fail(message):
    sys.exit("make_sample.py: " + message)


def parse_bank(path):
    """Returns [(group name, prefix, [(question, [answers])])] from the UTF-8 source."""
    groups = []
    block = []

    def end_block(line_no):
        if not block:
            return
        if not groups:
            fail(f"{path}:{line_no}: question before the first [group] line")
        question, answers = block[0], block[1:]
        if not MIN_ANSWERS <= len(answers) <= MAX_ANSWERS:
            fail(f"{path}:{line_no}: {len(answers)} answers for {question!r}")
        if len(set(answers)) != len(answers):
            fail(f"{path}:{line_no}: repeated answer in {question!r}")
        groups[-1][2].append((question, list(answers)))
        block.clear()

    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for no, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        if line.startswith("#"):
            continue
        if line.strip() == "":
            end_block(no)
            continue
        if line.startswith("["):
            end_block(no)
            name, _, prefix = line[1:].partition("]")
            groups.append((name.strip(), prefix.strip(), []))
            continue
        if line != line.strip():
            fail(f"{path}:{no}: blanks at the start or end of {line!r}")
        block.append(line)
    end_block(len(lines))
    return groups


def encode(lines, where):
    """Windows-1252 bytes of the lines, each followed by CR LF."""
    try:
        return b"".join(line.encode("cp1252") + b"\r\n" for line in lines)
    except UnicodeEncodeError as e:
        fail(f"{where}: a character Windows-1252 cannot hold: {e}")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_bank(groups, bank_dir):
    for name, prefix, questions in groups:
        if not MIN_QUESTIONS <= len(questions) <= MAX_QUESTIONS:
            fail(f"group {name}: {len(questions)} questions")
        texts = [q for q, _ in questions]
        if len(set(texts)) != len(texts):
            fail(f"group {name}: a question appears twice")
        folder = os.path.join(bank_dir, name)
        wanted = set()
        for i, (question, answers) in enumerate(questions, 1):
            file_name = f"{i:03d}.txt"
            wanted.add(file_name)
            for a in answers:
                if len(a) > LONG_ANSWER:
                    print(f"note: long answer in {name}/{file_name}: {a}")
            lines = [f"{prefix}-{i:03d}", "", question] + answers
            write(os.path.join(folder, file_name), encode(lines, f"{name}/{file_name}"))
        # A group folder holds questions only: drop files left by an earlier, longer run.
        for old in os.listdir(folder):
            if old not in wanted and os.path.isfile(os.path.join(folder, old)):
                os.remove(os.path.join(folder, old))
        print(f"{name}: {len(questions)} questions")


def write_config(config_dir):
    write(os.path.join(config_dir, "numeropreguntas.txt"), encode(COUNTS, "numeropreguntas.txt"))
    for file_name, lines in {**SETTINGS, **TITLE_CHOICES}.items():
        write(os.path.join(config_dir, file_name), encode(lines, file_name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "sample"), help="sample folder")
    args = parser.parse_args()
    groups = parse_bank(os.path.join(HERE, "preguntas.txt"))
    names = [g[0] for g in groups]
    if len(set(n.casefold() for n in names)) != len(names):
        fail("two groups with the same name")
    write_bank(groups, os.path.join(args.out, "Preguntas"))
    write_config(os.path.join(args.out, "datos configuracion"))


if __name__ == "__main__":
    main()
