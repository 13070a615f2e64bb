-- Обновление справочника
PROMPT Установка пакета
insert into app.ref (id, name) values (1, 'Абвгд ЕЁЖ Яя');
comment on table app.ref is 'Справочник';
create table app.ТАБЛ (колонка number);
begin
  dbms_output.put_line('Готово');
end;
/
