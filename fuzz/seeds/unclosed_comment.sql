select 1 from dual;
/* this comment is never closed
select 2 from dual;
/
begin null; end;
