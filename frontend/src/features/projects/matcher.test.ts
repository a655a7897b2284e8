import { describe, expect, it } from "vitest";
import { activeProjectsOf } from "./activeProjects";
import { IGNORED_WORDS, matchProject } from "./matchProject";
import { normalizeName } from "./normalizeName";

describe("normalizeName", () => {
  it.each([
    ["Residência Vale Verde", "residencia vale verde"],
    ["Casa_Lago-Azul_rev2.RVT", "casa lago azul rev2"],
    ["Casa Nova.skp", "casa nova skp"],
    ["Casa Nova.RFA", "casa nova"],
    ["Modelo.rte", "modelo"],
    ["Obra.rvt.rvt", "obra rvt"],
    ["Casa.rvt ", "casa rvt"],
    ["Casa  Nova -- Final__2.rvt", "casa nova final 2"],
    ["Casa (Nova)/Bloco+B.rvt", "casa novablocob"],
    ["Casa\u00a0Nova", "casanova"],
    ["Casa\tNova", "casanova"],
    ["Ação Edícula Chalé", "acao edicula chale"],
    ["Straße Ørsted", "strae rsted"],
    ["  ...Casa... ", "casa"],
    [".rvt", ""],
    ["...", ""],
    ["", ""],
    ["€ ® ™", ""],
  ])("%j → %j", (input, expected) => {
    expect(normalizeName(input)).toBe(expected);
  });
});

const project = (name: string) => ({ name });

describe("matchProject", () => {
  const worked = [
    project("Residência Vale Verde"),
    project("Casa Lago Azul"),
    project("Edifício Monte Claro Torre Sul"),
  ];
  it.each([
    ["Vale Verde.rvt", "Residência Vale Verde"],
    ["Casa_Lago-Azul_rev2.RVT", "Casa Lago Azul"],
    ["Reforma Lago Azul Final.rvt", "Casa Lago Azul"],
    ["Torre Sul Monte Claro.rvt", "Edifício Monte Claro Torre Sul"],
    ["Sul Torre Claro.rvt", "Edifício Monte Claro Torre Sul"],
    ["Torre Claro.rvt", null],
    ["Chalé Águas Claras.rfa", null],
  ])("worked example: %s → %s", (docTitle, expected) => {
    expect(matchProject(docTitle, worked)?.name ?? null).toBe(expected);
  });

  it.each<[string, string, string[], string | null]>([
    ["an empty list", "Casa.rvt", [], null],
    ["a document name that normalises to nothing", ".rvt", ["Casa"], null],
    ["a project name of symbols only is skipped", "Vale.rvt", ["+++", "Vale"], "Vale"],
    ["containment ignores word boundaries", "Solar do Vale.rvt", ["Lar"], "Lar"],
    ["containment inside a word", "Consolidado.rvt", ["Sol"], "Sol"],
    ["an exact match replaces an earlier containment", "Vale Verde.rvt", ["Vale Verde Anexo", "Vale Verde"], "Vale Verde"],
    ["a token share of 1 is not replaced by a later exact match", "Casa Lago Azul.rvt", ["Lago Azul Casa", "Casa Lago Azul"], "Lago Azul Casa"],
    ["a tie of containment keeps the earlier project", "Vale Verde.rvt", ["Residência Vale Verde", "Vale Verde Anexo"], "Residência Vale Verde"],
    ["a SketchUp name contains but does not equal", "Casa Nova.skp", ["Casa Nova", "Casa Nova Skp"], "Casa Nova Skp"],
    ["a project of ignored and short words matches by containment only", "Obra 12 Final.rvt", ["Obra 12"], "Obra 12"],
    ["a project without tokens never matches by share", "Final 12 Obra.rvt", ["Obra 12"], null],
    ["3 of 5 tokens is enough", "aaa ccc eee.rvt", ["aaa bbb ccc ddd eee"], "aaa bbb ccc ddd eee"],
    ["2 of 4 tokens is not", "aaa ccc.rvt", ["aaa bbb ccc ddd"], null],
    ["6 of 10 tokens is enough", "t1a t2a t3a t4a t5a t6a.rvt", ["t1a t2a t3a t4a t5a t6a t7a t8a t9a t0a"], "t1a t2a t3a t4a t5a t6a t7a t8a t9a t0a"],
    ["extra document tokens do not lower the share", "Reforma 302 Varanda Bloco Norte Leste.rvt", ["Reforma Apartamento 302 Com Varanda"], "Reforma Apartamento 302 Com Varanda"],
    ["a repeated word counts once", "Lago Lago.rvt", ["Lago Azul"], null],
  ])("%s", (_name, docTitle, names, expected) => {
    expect(matchProject(docTitle, names.map(project))?.name ?? null).toBe(expected);
  });

  it("holds exactly the eighteen ignored words", () => {
    expect(IGNORED_WORDS.size).toBe(18);
  });
});

describe("active projects of a read", () => {
  const stage = (id: string, status?: string) => ({ id, name: id, ...(status === undefined ? {} : { status }) });
  it("drops archived projects and inactive stages, keeps the back end's order", () => {
    const rows = [
      { id: "a", name: "Archived", archived_at: "2026-01-01T00:00:00Z", client: null, stages: [stage("s1", "pending")] },
      { id: "b", name: "Inactive", archived_at: null, client: null, stages: [stage("s2", "done"), stage("s3", "Pending"), stage("s4")] },
      { id: "c", name: "No stages", archived_at: null, client: null },
      {
        id: "d",
        name: "Active",
        archived_at: null,
        client: [{ id: "k1", name: "First" }, { id: "k2", name: "Second" }],
        stages: [stage("s5", "done"), stage("s6", "in_progress"), stage("s7", "pending")],
      },
      { id: "e", name: "Empty client list", archived_at: null, client: [], stages: [stage("s8", "pending")] },
      { id: "f", name: "One client", archived_at: null, client: { id: "k3", name: "Solo" }, stages: [stage("s9", "pending")] },
    ];
    const projects = activeProjectsOf(rows);
    expect(projects.map((p) => p.id)).toEqual(["d", "e", "f"]);
    expect(projects[0]!.client).toEqual({ id: "k1", name: "First" });
    expect(projects[0]!.stages.map((s) => s.id)).toEqual(["s6", "s7"]);
    expect(projects[1]!.client).toBeNull();
    expect(projects[2]!.client).toEqual({ id: "k3", name: "Solo" });
  });
});
