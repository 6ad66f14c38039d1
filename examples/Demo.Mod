MODULE Demo;
(* Builds a small street scene, prints what it holds, grows it and prints again.
   Out is the host system's output module; it is not part of this project. *)

  IMPORT Out, Geometry, Names, Shapes, Drawing;

  CONST
    Houses = 6;
    Step = 10;    (* distance between two houses *)
    Growth = 150; (* percent *)

  VAR scene: Drawing.Picture; title: Names.Name;

  PROCEDURE Build;
    VAR i: INTEGER; s: Shapes.Shape;
  BEGIN
    scene := Drawing.New();
    FOR i := 0 TO Houses - 1 DO
      CASE i MOD 3 OF
        0: s := Shapes.NewCircle("wheel", i * Step, 5, 3 + i)
      | 1: s := Shapes.NewRect("door", i * Step, 0, 4, 8 + i)
      | 2: s := Shapes.NewSquare("window", i * Step, 12, 2 + i)
      END;
      Drawing.Add(scene, s, i MOD Drawing.Layers)
    END;
    s := Drawing.Find(scene, "door");
    IF s # NIL THEN Shapes.SetStyle(s, {Shapes.Filled, Shapes.Outlined}) END
  END Build;

  PROCEDURE Describe(s: Shapes.Shape; VAR n: INTEGER);
    VAR kind: Names.Name; area: INTEGER;
  BEGIN
    INC(n); area := s.area(s);
    Shapes.KindName(s, kind);
    Out.Int(n, 3); Out.String(" "); Out.String(kind); Out.String(" '"); Out.String(s.name);
    Out.String("', area "); Out.Int(area, 0);
    CASE Drawing.SizeClass(area) OF
      0: Out.String(", tiny")
    | 1: Out.String(", small")
    | 2: Out.String(", medium")
    | 3: Out.String(", large")
    END;
    IF Shapes.Filled IN s.style THEN Out.String(", filled") END;
    IF s IS Shapes.Circle THEN Out.String(", radius "); Out.Int(s(Shapes.Circle).radius, 0) END;
    Out.Ln
  END Describe;

  PROCEDURE Grow(s: Shapes.Shape; VAR n: INTEGER);
  BEGIN Shapes.Scale(s, Growth); INC(n)
  END Grow;

  PROCEDURE Report(heading: ARRAY OF CHAR);
    VAR n: INTEGER; box: Geometry.Box;

    PROCEDURE Line(label: ARRAY OF CHAR; value: INTEGER);
    BEGIN Out.String("  "); Out.String(label); Out.String(": "); Out.Int(value, 0); Out.Ln
    END Line;

  BEGIN
    Out.String(heading); Out.Ln;
    n := 0; Drawing.ForEach(scene, Describe, n);
    Line("shapes shown", n);
    Line("layers shown", Drawing.ShownLayers(scene));
    Line("total area", Drawing.TotalArea(scene));
    Drawing.Bounds(scene, box);
    Line("diagonal", Geometry.Distance(box.min, box.max))
  END Report;

  PROCEDURE Run*;
    VAR grown: INTEGER; count: Names.Name;
  BEGIN
    Build;
    Names.Copy("Scene of ", title); Names.IntToStr(scene.count, count);
    Names.Append(count, title); Names.Append(" shapes", title);
    Report(title);
    Drawing.ShowLayers(scene, {0, 2 .. 3}); (* hides layer 1 *)
    grown := 0; Drawing.ForEach(scene, Grow, grown);
    Report("Grown, without layer 1")
  END Run;

BEGIN Run
END Demo.
