/* header comment
   select 1 from dual;
/
*/ select 'after the comment' from dual;
-- a line comment; with a semicolon;
select 1 /* inline */ from dual -- tail
;
select '--not a comment' from dual;
select 'it''s /* not */ a comment' from dual;
select "col--umn" from t;
select 1 from dual; /* closing */
/
/**/
/*+ hint */ select 1 from dual;
select /*+ index(t) */ * from t where a = 1 --+ hint
;
select 'quote does not carry
over the line end -- so this is a comment
' from dual;
/* unclosed at the end of the text
select 2 from dual;
/
